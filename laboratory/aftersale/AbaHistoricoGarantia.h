#pragma once
#include <QWidget>

class QPushButton;
class QTreeWidget;
class TfrmSimples;

// The notes of a warranty request ("HISTÓRICO DA SOLICITAÇÃO"): those the
// user may see, a new one through TfrmHistoricoGarantia, and the removal of
// the current one with the Delete key.
class TAbaHistoricoGarantia : public QWidget {
    Q_OBJECT
public:
    explicit TAbaHistoricoGarantia(TfrmSimples* form);

    QTreeWidget* lvHistorico;
    QPushButton* btnIncluir;

    // Lists the notes of the request (none for 0).
    void Monta(int idSolicitacao);
    int Solicitacao() const { return m_idSolicitacao; }

    void btnIncluirClick();
    void lvHistoricoDelete();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TfrmSimples* m_form;
    int m_idSolicitacao = 0;
};
