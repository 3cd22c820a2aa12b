#pragma once
#include <QWidget>
#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmSimples;

// The "Feedback" tab of the call centre: the sale's compliments and
// complaints in two groups, a new one through the feedback dialog, and their
// removal by the holders of the operation that allows it.
class TAbaFeedback : public QWidget {
    Q_OBJECT
public:
    TAbaFeedback(TfrmSimples* form, QWidget* parent = nullptr);

    QTreeWidget* lsvFeedback;     // "Elogios e Reclamações:"
    QPushButton* btnNovoRegistro; // "Novo Registro"
    QPushButton* btnExcluiRegistro;
    QTreeWidgetItem* grpElogios;
    QTreeWidgetItem* grpReclamacoes;

    std::function<int()> idVenda;

    void Mostra();
    void MontaListaFeedback();
    void NovoRegistro();
    void ExcluiRegistro();

    static constexpr int OperacaoExcluiFeedback = 100000144;

private:
    TfrmSimples* m_form;
};
