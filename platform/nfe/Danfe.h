#pragma once
// The DANFE of an NF-e read from its XML, on the report engine: built once
// here for every screen that prints a note's DANFE from its file (supplier
// notes, the fiscal monitor's received notes, warranty requests).
//
//   TDanfe danfe(LeArquivoNFeXml(caminho));
//   danfe.Visualiza();          // or Imprime(), ExportaPdf(arquivo)
#include "LeituraNFe.h"
#include "platform/report/Report.h"

#include <memory>

class TDanfe {
public:
    explicit TDanfe(NFeXml nota);

    // The report with the layout and the note bound (for tests and callers
    // that want another output).
    report::Report& Relatorio() { return m_rep; }
    const NFeXml& Nota() const { return m_nota; }

    int Visualiza(QWidget* parent = nullptr);
    bool Imprime(bool mostraDialogo = true, QWidget* parent = nullptr);
    void ExportaPdf(const QString& arquivo);

    // The key in groups of four digits, as printed under the barcode.
    static QString ChaveFormatada(const QString& chave);

private:
    NFeXml m_nota;
    report::Report m_rep;
};
