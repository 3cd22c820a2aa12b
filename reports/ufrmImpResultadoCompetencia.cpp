/*
 * Shows the delinquency status of one month's sales and duplicatas at three levels of detail, read
 * from the table dwResultadoCompetencia. CarregaCompetencia is called for a month before that
 * month is read, both by btnCalcularClick for a typed month and by Prepara for the one chosen in
 * the list. Prepara then runs sqlResultado three times with the same filters, so that the levels
 * agree with each other. The month travels as text: the list, the query parameter and the date
 * parsing all use the same month/year form.
 */
#include "ufrmImpResultadoCompetencia.h"
#include "ModelosRelatorios.h"
#include "ResultadoCompetencia.h"
#include "core/DM.h"
#include "core/Geral.h"
#include "core/Local.h"
#include "platform/ui/EditMask.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using report::ColumnKind;

namespace {

// The three levels: the columns that group each one.
enum class NivelCompetencia { Unidade, Loja, Resumo };

QString sqlResultado(NivelCompetencia nivel, bool regiao, const QList<int>& lojas,
                     const QList<int>& unidades) {
    // The grouping columns are gathered once and used in both SELECT and GROUP BY, which must
    // agree. The pieces end in a comma because the status columns always follow; the store level,
    // for instance, starts with "D.cdCompetencia, D.idLoja, D.nmLoja, ".
    QString chave = u"D.cdCompetencia, "_s;
    if (nivel != NivelCompetencia::Resumo) chave += u"D.idLoja, D.nmLoja, "_s;
    QString colunas = chave;
    QString grupo = chave;
    if (nivel == NivelCompetencia::Unidade) {
        // Rows without a unit are shown as unit 0, "LOJA MATRIZ". GROUP BY repeats the full
        // expressions, since standard SQL does not accept a SELECT alias there.
        colunas +=
                u"COALESCE(D.idUnidade, 0) AS idUnidade, COALESCE(D.nmUnidade, 'LOJA MATRIZ') AS nmUnidade, "_s;
        grupo += u"COALESCE(D.idUnidade, 0), COALESCE(D.nmUnidade, 'LOJA MATRIZ'), "_s;
    }
    // The unqualified nmUnidade is the alias from the SELECT, so rows without a unit sort under
    // the name shown for them. Within a store or unit, nnOrdem sets the order of the statuses.
    const QString ordem = nivel == NivelCompetencia::Unidade ? u"D.nmLoja, nmUnidade, D.nnOrdem"_s
                          : nivel == NivelCompetencia::Loja  ? u"D.nmLoja, D.nnOrdem"_s
                                                             : u"D.nnOrdem"_s;
    return u"SELECT "_s + colunas +
           u"D.nmStatusAdimplencia, D.cdCor, D.nnOrdem, COUNT(D.id) AS qtVendasDuplicatas, "
           u"SUM(D.qtAbertas) AS qtAbertas, "
           "SUM(D.qtPagas) AS qtPagas, SUM(D.qtVencidas) AS qtVencidas, SUM(D.qtTotalFaturas) AS "
           "qtTotalFaturas, "
           "SUM(D.vlFaturasVencidas) AS vlFaturasVencidas, SUM(D.vlTotal) AS vlTotal "
           "FROM dwResultadoCompetencia D WHERE D.cdCompetencia = :competencia"_s +
           (regiao ? u" AND D.idRegiao = :idRegiao"_s : QString()) + u" AND D.idLoja IN "_s +
           db::Dialect::inList(lojas) +
           TFiltroRelatorio::CondicaoUnidades(u"D.idUnidade"_s, unidades) + u" GROUP BY "_s +
           grupo + u"D.nmStatusAdimplencia, D.cdCor, D.nnOrdem ORDER BY "_s + ordem;
}

} // namespace

// These belong to the unit level, the only one of the three queries that returns nmUnidade.
const report::Columns TfrmImpResultadoCompetencia::Colunas{
        {u"nmLoja"_s, u"Loja"_s, ColumnKind::Text},
        {u"nmUnidade"_s, u"Unidade"_s, ColumnKind::Text},
        {u"nmStatusAdimplencia"_s, u"Status"_s, ColumnKind::Text},
        {u"qtVendasDuplicatas"_s, u"Vendas/Duplicatas"_s, ColumnKind::Integer},
        {u"qtAbertas"_s, u"Abertas"_s, ColumnKind::Integer},
        {u"qtPagas"_s, u"Pagas"_s, ColumnKind::Integer},
        {u"qtVencidas"_s, u"Vencidas"_s, ColumnKind::Integer},
        {u"qtTotalFaturas"_s, u"Parcelas"_s, ColumnKind::Integer},
        {u"vlFaturasVencidas"_s, u"Valor Vencido"_s, ColumnKind::Money},
        {u"vlTotal"_s, u"Valor Total"_s, ColumnKind::Money}};

TfrmImpResultadoCompetencia::TfrmImpResultadoCompetencia(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    setObjectName(u"frmImpResultadoCompetencia"_s);
    relatorios::IniciaModelos();
    setWindowTitle(u"Resultado da Competência - Status Atual"_s);
    cbbRegiao = Filtro->CriaComboRegiao(this, u"- TODAS AS REGIÕES -"_s);
    cbbRegiao->setObjectName(u"cbbRegiao"_s);
    cmbLoja = Filtro->CriaComboLoja(this, u"- TODAS AS LOJAS -"_s);
    cmbLoja->setObjectName(u"cmbLoja"_s);
    Filtro->CriaUnidades(this, u"- LOJA MATRIZ -"_s, u"Unidades"_s);
    Filtro->Unidades->chkTodos->setText(u"Marcar / Desmarcar todos"_s);
    cmbCompetencia = new QComboBox(this);
    cmbCompetencia->setObjectName(u"cmbCompetencia"_s);
    medtCalcular = new QLineEdit(this);
    medtCalcular->setObjectName(u"medtCalcular"_s);
    // The slash has to stay in the field's text: btnCalcularClick only puts "01/" in front and
    // parses the result as dd/MM/yyyy.
    ui::setEditMask(medtCalcular, u"!99/9999;1;_"_s);
    btnCalcular = new QPushButton(u"Calcular"_s, this);
    btnCalcular->setObjectName(u"btnCalcular"_s);
    // Must come before the layout below, which places the button through btnVisualizar.
    CriaVisualizar(u"btnVisualizar"_s, u"&Visualizar"_s);
    // PDF, workbook, CSV and page pictures come from the preview.
    ArquivoRelatorio = u"ResultadoCompetencia.fr3"_s;
    qryRelatorio = new db::Query(DM->ADOConnection1, this);
    qryRelatorio->setObjectName(u"qryRelatorio"_s);
    qryRelatorioLoja = new db::Query(DM->ADOConnection1, this);
    qryRelatorioLoja->setObjectName(u"qryRelatorioLoja"_s);
    qryResumo = new db::Query(DM->ADOConnection1, this);
    qryResumo->setObjectName(u"qryResumo"_s);

    auto* campos = new QFormLayout;
    campos->addRow(u"Data:"_s, cmbCompetencia);
    campos->addRow(u"Região:"_s, cbbRegiao);
    campos->addRow(u"Loja:"_s, cmbLoja);
    auto* calcular = new QHBoxLayout;
    calcular->addWidget(new QLabel(u"Calcular competência:"_s, this));
    calcular->addWidget(medtCalcular);
    calcular->addWidget(btnCalcular);
    calcular->addStretch();
    calcular->addWidget(btnVisualizar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addWidget(Filtro->Unidades, 1);
    l->addLayout(calcular);
    Liga(btnCalcular, &QPushButton::clicked, &TfrmImpResultadoCompetencia::btnCalcularClick);
    resize(520, 560);
}

void TfrmImpResultadoCompetencia::FormShow() {
    TfrmRelatorio::FormShow();
    const QDate hoje = Local->dtServidor.date();
    // Offers the month before the server's date. Counting from the first day keeps the step exact
    // and crosses the year: any day in January gives December of the year before.
    medtCalcular->setText(competencia::Texto(QDate(hoje.year(), hoje.month(), 1).addMonths(-1)));
    montaCompetencias();
}

// Ordered by the text, month before year, as the list has always been.
void TfrmImpResultadoCompetencia::montaCompetencias(const QString& escolhida) {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(
            u"SELECT DISTINCT cdCompetencia FROM dwResultadoCompetencia ORDER BY cdCompetencia"_s);
    Local->AbreConexao(q);
    cmbCompetencia->clear();
    for (q.First(); !q.Eof(); q.Next())
        cmbCompetencia->addItem(q.FieldByName(u"cdCompetencia"_s).AsString().trimmed());
    // findText returns -1 for a month that is not in the list, and qMax turns that into the first
    // item. An empty list gets -1, no selection.
    const int i = escolhida.isEmpty() ? 0 : cmbCompetencia->findText(escolhida);
    cmbCompetencia->setCurrentIndex(cmbCompetencia->count() > 0 ? qMax(i, 0) : -1);
}

void TfrmImpResultadoCompetencia::btnCalcularClick() {
    // "03/2024" becomes "01/03/2024". A month such as 13, or a field left partly blank, gives an
    // invalid date and stops here.
    const QDate mes = QDate::fromString(u"01/"_s + medtCalcular->text().trimmed(), u"dd/MM/yyyy"_s);
    if (!mes.isValid()) {
        Local->MSG_OK(u"Verifique a competência informada!"_s, true);
        medtCalcular->setFocus();
        return;
    }
    // The month is computed before the list is read again, because the list shows only months that
    // have rows in the table.
    competencia::CarregaCompetencia(*DM->ADOConnection1, mes);
    montaCompetencias(competencia::Texto(mes));
}

bool TfrmImpResultadoCompetencia::Prepara() {
    idUnidades = Filtro->SelecaoUnidades().IdLista();
    const QString escolhida = cmbCompetencia->currentText().trimmed();
    // The report tells how things stand today: the competence is computed
    // again before it is read.
    const QDate mes = QDate::fromString(u"01/"_s + escolhida, u"dd/MM/yyyy"_s);
    // With nothing in the list the text is empty and the date invalid, so the computation is
    // skipped and the queries run with an empty month.
    if (mes.isValid()) competencia::CarregaCompetencia(*DM->ADOConnection1, mes);
    const int regiao = TGeral::ChaveComboBox(cbbRegiao);
    const QList<int> lojas = Filtro->LojasDoRelatorio();
    const QList<int> unidades = Filtro->SelecaoUnidades().Ids;
    const struct {
        db::Query* q;
        NivelCompetencia nivel;
    } consultas[] = {{qryRelatorio, NivelCompetencia::Unidade},
                     {qryRelatorioLoja, NivelCompetencia::Loja},
                     {qryResumo, NivelCompetencia::Resumo}};
    // Each query is closed and its parameters cleared before the new text, since :idRegiao exists
    // only when a region is chosen. Region, stores and units are read once above the loop, so the
    // levels cannot differ in their filters.
    for (const auto& c : consultas) {
        c.q->Close();
        c.q->Parameters.Clear();
        c.q->SQL.setText(sqlResultado(c.nivel, regiao != 0, lojas, unidades));
        c.q->ParamByName(u"competencia"_s).Value = escolhida;
        if (regiao != 0) c.q->ParamByName(u"idRegiao"_s).Value = regiao;
        Local->AbreConexao(*c.q);
    }
    // Testing one query is enough: all three filter the same rows and differ only in grouping, so
    // when this one is empty the others are too.
    if (qryRelatorio->RecordCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return false;
    }
    frxReport.setDataset(u"Relatorio"_s, *qryRelatorio);
    frxReport.setDataset(u"RelatorioLoja"_s, *qryRelatorioLoja);
    frxReport.setDataset(u"Resumo"_s, *qryResumo);
    frxReport.setColumns(u"Relatorio"_s, Colunas);
    Variaveis = {{u"Competencia"_s, cmbCompetencia->currentText().trimmed()}};
    return true;
}
