#pragma once
// Prints or previews the current boletos of a list of instalments, with the
// Interleaved 2 of 5 barcode and, for PIX boletos, the QR code. The form is
// never shown: a caller sets idFaturas (and flBoletoGrande) and calls
// ImprimeBoleto.
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/report/Report.h"

class TfrmImprimeBoleto : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImprimeBoleto(QWidget* parent = nullptr);

    // The instalment ids, comma-separated; anything that is not a whole
    // number is ignored.
    QString idFaturas;
    bool flBoletoGrande = false;
    // Taken from the first row: 1 sale, 2 duplicata, 3 financial entry, and
    // the id of the sale or duplicata (0 when there is no row).
    int nnTipo = 0;
    int ChaveID = 0;

    db::Query qryImpBoleto;
    report::Report frxReportBoleto;
    db::StoredProc spiEventoVenda;
    db::StoredProc SPIEventoDuplicata;

    // Marks every listed boleto as printed and records the printing on the
    // sale or duplicata, in one transaction, then previews (true) or prints
    // without the printer dialog (false). When the marks or the event cannot
    // be written nothing is printed and the error is shown.
    void ImprimeBoleto(bool Visualiza);

    // The same for a list of instalment ids, with a form of its own: what the
    // sale, duplicata and financial-entry forms call.
    static void Imprime(const QList<int>& idFaturas, bool flBoletoGrande, bool Visualiza);

    // Opens the dataset "Boleto" and loads the layout with its variables,
    // without marking or showing anything.
    void MontaRelatorio();

    static inline const QString LayoutNormal = QStringLiteral("BoletoUnificado.fr3");
    static inline const QString LayoutGrande = QStringLiteral("BoletoUnificadoGrande.fr3");
    static inline const QString EventoImpressao = QStringLiteral("IMPRESSÃO DE BOLETO");
    static constexpr int TipoEventoImpressao = 11;

private:
    void abreBoletos();
    void registraImpressao();
};
