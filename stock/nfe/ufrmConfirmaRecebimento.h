#pragma once
#include "core/BuscaPorTexto.h"
#include "core/ufrmSimples.h"

class QLineEdit;
class QMenu;
class QToolButton;
class QTreeWidget;

// The receipts of the user's shops: the supplier notes released to them and
// still to be verified, and the last ones confirmed (searchable by note
// number), whose receipt report can be printed again.
class TfrmConfirmaRecebimento : public TfrmSimples, public IBuscaPorTexto {
    Q_OBJECT
public:
    explicit TfrmConfirmaRecebimento(QWidget* parent = nullptr);

    // How many confirmed receipts the list shows at most.
    static constexpr int MaximoConfirmados = 10;

    // Columns of both lists (the confirmed one has all of them).
    enum Coluna { colNota, colEmitente, colQtd, colConfirmacao, colUsuario };

    QTreeWidget* lsvRecebimentosPendentes;
    QTreeWidget* lsvRecebimentosConfirmados;
    QLineEdit* bedtBusca;
    QToolButton* btnBuscar;
    QToolButton* btnReimprimir;
    QMenu* pmnConfirmados;

    void MontaQry();
    void MontaConfirmados(const QString& texto);
    // Opens the verification of the selected pending receipt, then reads the list again.
    void AbreRecebimento();
    void Reimprimir();

    // The confirmed receipts' search: one option, the note number whole, as typed.
    QStringList OpcoesDeBusca() const override { return {QStringLiteral("Nota Fiscal")}; }
    bool BuscaComoTexto(int) const override { return true; }
    void Busca(int opcao, const QString& texto) override;
    int Encontrados() const override;

protected:
    // Enter on the pending list opens the receipt; F5 reads it again.
    void FormKeyDown(QKeyEvent* e) override;
};
