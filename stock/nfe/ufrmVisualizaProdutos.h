#pragma once
#include "ImportacaoNFe.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <QList>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One supplier note arriving at its shop: the staff scan every label until
// each line's verified count reaches the quantity sent, then confirm the
// receipt (the goods enter the shop's stock through the note's movement
// lines) or reject it with a reason. Also prints the receipt report.
class TfrmVisualizaProdutos : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmVisualizaProdutos(QWidget* parent = nullptr);

    // The right to confirm or reject a receipt (the main window's "REMESSA").
    static constexpr int OpConfirmaRemessa = 100000040;

    int idNota = 0;      // set by the caller
    int idLoja = 0;      // from the note
    int idMovimento = 0; // from the note
    // idMovimentoProduto of each line whose verified count reached its
    // quantity, in the order reached.
    QList<int> ProdutosVerificados;
    // The line found by the last scan (0: none).
    int Search = 0;

    // Columns of lsvProdutos.
    enum Coluna { colProduto, colCodigo, colQuantidade, colVerificados };

    QLabel* lblNota;
    QLabel* lblEmitente;
    QLabel* lblDestinatario;
    QLabel* lblResponsavel;
    QTreeWidget* lsvProdutos;
    QLineEdit* edtCdBar;
    QLabel* imgCodigoBarras;
    QPushButton* btnConfirma;
    QPushButton* btnRejeitar;

    report::Report frxReport;
    // The report's datasets, kept while it is shown.
    std::shared_ptr<db::Query> qryRelProdutos;
    std::shared_ptr<db::Query> qryRelCabecalho;

    void MontaQry();
    // The line of the scanned code (leading zeros already stripped) among
    // the lines not yet fully verified; 0 when none.
    int BuscaSubitem(const QString& Conteudo);
    void ConfirmaMovimento();
    void RejeitaMovimento();
    // Binds the report's datasets for idNota (MontaRelatorio then previews it).
    void PreparaRelatorio();
    void MontaRelatorio();
    // Enter in the code box.
    void LeCodigo();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* Linha(int idMovimentoProduto) const;
    void Pinta(QTreeWidgetItem* item);
    // True for a receipt written; otherwise says why the note is no longer
    // the user's to receive and closes the form.
    bool Mostra(const notafornecedor::Resultado& r);

    db::Query qryProdutos;
};
