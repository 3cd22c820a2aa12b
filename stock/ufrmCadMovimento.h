#pragma once
#include "core/ufrmCad_SP.h"
#include "platform/db/Currency.h"

#include <QDate>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// Stock movements: the service that writes them (sales, supplier notes and
// issued NF-e create a TfrmCadMovimento without showing it and call the two
// Insere operations) and the read-only browser of the movements of the
// user's shops with their products.
class TfrmCadMovimento : public TfrmCad_SP {
    Q_OBJECT
public:
    explicit TfrmCadMovimento(QWidget* parent = nullptr);

    // Writes a movement header and returns its key. Keys of 0 or less and an
    // empty date are sent as NULL (the movement then takes the server's
    // clock). Runs on the main connection, inside the caller's transaction
    // when there is one; errors reach the caller.
    int InsereMovimento(int idVenda, int idNota, int idNFe, int idLoja, int idCFOP, const QString& dsMovimento, int idTipo,
                        Currency vlMovimento, const QString& dtMovimento);
    // Writes one product line of a movement, which changes the shop's stock
    // as the movement's type says. An empty supplier code and supplier 0 are
    // sent as NULL.
    void InsereProdutosMovimento(int idMovimento, int idProduto, int qtProduto, Currency vlProduto,
                                 const QString& cdProdutoFornecedor, int idFornecedor);

    db::StoredProc spiMovimento;
    db::StoredProc spiMovimentoProduto;

    QComboBox* cmbNmLoja;
    QComboBox* CmbTipoMovimento;
    QLineEdit* edtMovimento;
    QPlainTextEdit* mmoDescricao;
    QLineEdit* edtTotal;
    QTreeWidget* lsvProdutos;

    // The search field's mask while "Data" is the search entry.
    static inline const QString MascaraData = QStringLiteral("\\De: !99/99/9999  \\até:  !99/99/9999;1;_");
    // Reads the two dates of a search field under MascaraData; a date that is
    // no date is named ("A data inicial/final foi digitada errada.") with the
    // cursor on it, and gives false.
    static bool LePeriodo(QLineEdit* edit, QDate& inicial, QDate& final);

    void MontaQry(bool PreencherCampos) override;
    void RetornaDados() override;
    void SetVisible() override;
    void SetFields() override;
    void Foco() override;
    void tbsDadosShow() override;
    void btnLocalizaClick() override;
    void cmbLocalizaPorChange();

private:
    void MontaProdutos();
    db::Query* qryDados;
    QDate m_dtInicial, m_dtFinal;
};
