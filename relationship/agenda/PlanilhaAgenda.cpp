#include "PlanilhaAgenda.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int LinhaCabecalho = 6;
const QColor CorFaixa(0, 185, 185);
} // namespace

void EscrevePlanilhaAgenda(excel::Worksheet& planilha, const TPlanilhaAgenda& p,
                           const report::Columns& colunas, const report::DataSource& dados) {
    planilha.setPaperSize(9);
    const int total = static_cast<int>(colunas.size());
    for (int c = 1; c <= total; ++c) {
        planilha.columnStyle(c).fontName = u"Tahoma"_s;
        planilha.columnStyle(c).hAlign = excel::HAlign::Left;
    }
    for (int i = 0; i < p.Larguras.size(); ++i) planilha.setColumnWidth(i + 1, p.Larguras[i]);
    const auto linha = [&planilha](int l, int c, const QString& texto, double tamanho, bool negrito,
                                   bool italico) {
        planilha.setValue(l, c, texto);
        excel::Style& s = planilha.style(l, c);
        s.fontSize = tamanho;
        s.bold = negrito;
        s.italic = italico;
        s.hAlign = excel::HAlign::Left;
    };
    linha(1, 1, p.Titulo, 14, true, false);
    linha(2, 1, u"LOJA: "_s + Local->nmLoja, p.TamanhoCabecalho, true, false);
    linha(3, 1, u"CNPJ: "_s + Local->cdCNPJL, p.TamanhoCabecalho, true, false);
    for (int i = 0; i < p.FiltrosG.size(); ++i)
        linha(i + 1, 7, p.FiltrosG[i], p.TamanhoCabecalho, false, p.FiltrosItalico);
    for (int i = 0; i < p.FiltrosH.size(); ++i)
        linha(i + 1, 8, p.FiltrosH[i], p.TamanhoCabecalho, false, p.FiltrosItalico);

    const int fim = TFiltroRelatorio::LinhasPlanilha(planilha, LinhaCabecalho, colunas, dados);
    for (int c = 1; c <= total; ++c) {
        excel::Style& s = planilha.style(LinhaCabecalho, c);
        s.fill = CorFaixa;
        s.fontColor = QColor(Qt::white);
        s.bold = true;
        s.fontSize = 11;
        s.border = QColor(Qt::black);
        s.vAlign = excel::VAlign::Center;
        s.hAlign = p.Centradas.contains(c) ? excel::HAlign::Center : excel::HAlign::Left;
        for (int l = LinhaCabecalho + 1; l < fim; ++l) {
            excel::Style& d = planilha.style(l, c);
            d.fontSize = 10;
            d.hAlign = p.Centradas.contains(c) ? excel::HAlign::Center : excel::HAlign::Left;
        }
    }
    if (p.AutoAjuste) planilha.autoFitColumns();
}
