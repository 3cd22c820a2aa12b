/*
 * Runs the open receivables screen: it builds the filter panel, turns the selections into one SQL
 * statement over duplicatas and sales, and works out days overdue and interest for each row. The
 * same rows then feed a preview, a CSV file or a workbook. A run starts in one of the Prepara
 * overloads, which copies the selections into fields and has MontaRelatorio fill Relatorio. The
 * store summary is added up from Relatorio, not queried, so it must be rebuilt after each fill and
 * before the preview or the workbook reads it.
 */
#include "ufrmImpContasReceber.h"
#include "CarteiraInadimplencia.h"
#include "ContasReceber.h"
#include "core/ArquivoCSV.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/Regional.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

using contasreceber::Valor;

// Nineteen headings, matched by position to the nineteen entries of ColunasRelatorio, since
// LinhasCSV writes its fields in that order. A column added, removed or moved there needs the same
// change here, or the headings shift against their values.
const QString TfrmImpContasReceber::CabecalhoCSV = QStringLiteral(
        "Cliente;Nascimento;CPF/CNPJ;Cód. Cliente;Endereço;Nº "
        "Endereço;Bairro;Cidade;Estado;Complemento;Tipo;dt. Compra;"
        "Cód. Compra;Ref.;Vencimento;Qt. Dias Vencido;vl. Original;vl. Multa;vl. total");

using report::ColumnKind;

// Each field must be a column of the statement or one of the three that MontaRelatorio computes:
// qtDias, vlMulta and vlTotal. The kind also decides how LinhasCSV writes the field: Money goes
// through dinheiro, the other kinds through TextoColuna.
const report::Columns TfrmImpContasReceber::ColunasRelatorio{
        {QStringLiteral("nmPessoa"), QStringLiteral("Cliente"), ColumnKind::Text},
        {QStringLiteral("dtNascimento"), QStringLiteral("Nascimento "), ColumnKind::Date},
        {QStringLiteral("cdCPFCNPJ"), QStringLiteral("CPF/CNPJ"), ColumnKind::Text},
        {QStringLiteral("cdPessoa"), QStringLiteral("Cód. Cliente"), ColumnKind::Text},
        {QStringLiteral("nmLogradouro"), QStringLiteral("Endereço"), ColumnKind::Text},
        {QStringLiteral("nnEndereco"), QStringLiteral("Nº Endereço"), ColumnKind::Text},
        {QStringLiteral("nmBairro"), QStringLiteral("Bairro"), ColumnKind::Text},
        {QStringLiteral("nmCidade"), QStringLiteral("Cidade"), ColumnKind::Text},
        {QStringLiteral("sgEstado"), QStringLiteral("Estado"), ColumnKind::Text},
        {QStringLiteral("dsComplemento"), QStringLiteral("Complemento"), ColumnKind::Text},
        {QStringLiteral("Tipo"), QStringLiteral("Tipo"), ColumnKind::Text},
        {QStringLiteral("dtVenda"), QStringLiteral("dt. Compra"), ColumnKind::Date},
        {QStringLiteral("CD"), QStringLiteral("Cód. Compra"), ColumnKind::Text},
        {QStringLiteral("cdReferencia"), QStringLiteral("Ref."), ColumnKind::Text},
        {QStringLiteral("dtVencimento"), QStringLiteral("Vencimento"), ColumnKind::Date},
        {QStringLiteral("qtDias"), QStringLiteral("Qt. Dias Vencido"), ColumnKind::Text},
        {QStringLiteral("vlFatura"), QStringLiteral("vl. Original"), ColumnKind::Money},
        {QStringLiteral("vlMulta"), QStringLiteral("vl. Multa"), ColumnKind::Money},
        {QStringLiteral("vlTotal"), QStringLiteral("vl. total"), ColumnKind::Money}};

// Two places rely on this order: MontaResumoLoja appends its values by position, and MontaExcel
// totals sheet columns B to E by letter. A column put in or moved here has to be followed in both.
const report::Columns TfrmImpContasReceber::ColunasResumoLoja{
        {QStringLiteral("nmLoja"), QStringLiteral("Loja"), ColumnKind::Text},
        {QStringLiteral("Qtd"), QStringLiteral("Qtd "), ColumnKind::Integer},
        {QStringLiteral("vlFatura"), QStringLiteral("Valor"), ColumnKind::Money},
        {QStringLiteral("vlMulta"), QStringLiteral("Multa"), ColumnKind::Money},
        {QStringLiteral("vlTotal"), QStringLiteral("Total"), ColumnKind::Money}};

namespace {

// The products of sale V as one text, looked up for each sale listed (a view
// of every sale's products would be built whole before the period is kept).
QString produtosDaVenda(const db::Dialect& d) {
    // V is not joined here: it is the sale of the enclosing statement, so this text works only
    // inside a branch that gives its owner the alias V.
    const QString linhas = u"FROM tbgVendaProduto VP "
                           "JOIN estProdutoLoja PRL ON PRL.idProdutoLoja = VP.idProdutoLoja "
                           "JOIN tbgProduto PR ON PR.idProduto = PRL.idProduto "
                           "WHERE VP.idVenda = V.idVenda"_s;
    // string_agg takes its ordering inside the call, while group_concat is fed from an inner
    // select sorted by idVendaProduto. Two lines holding "Mesa " and "Cadeira" come out as "Mesa,
    // Cadeira"; a sale without product lines gives null, not an empty text.
    if (d.isPostgres())
        return u"(SELECT string_agg(TRIM(PR.dsProduto), ', ' ORDER BY VP.idVendaProduto) "_s +
               linhas + u')';
    return u"(SELECT group_concat(X.dsProduto, ', ') FROM (SELECT TRIM(PR.dsProduto) AS "
           "dsProduto "_s +
           linhas + u" ORDER BY VP.idVendaProduto) X)"_s;
}

// One branch of the selection: the owner O (a duplicata or a sale) with its
// customer, address, store (one the user may see), region, unpaid booklet
// instalments, band and the store's interest parameters.
QString ramo(const db::Dialect& d, bool venda) {
    // UNION ALL pairs columns by position, so both texts must give the same columns in the same
    // order. A duplicata shows its issue date as dtVenda, or its registration date where the issue
    // date is null.
    const QString dono =
            venda ? QStringLiteral("V.dtVenda AS dtVenda, S.nmStatusAdimplencia, V.idVenda AS ID, "
                                   "V.cdVenda AS CD, 1 AS cdTipo, "
                                   "'VENDA' AS Tipo, ")
                  : QStringLiteral("COALESCE(V.dtEmissao, V.dtRegistro) AS dtVenda, "
                                   "S.nmStatusAdimplencia, V.idDuplicata AS ID, "
                                   "V.cdDuplicata AS CD, 0 AS cdTipo, 'DUPLICATA' AS Tipo, ");
    // Either owner table gets the alias V, which lets one text of conditions serve both branches.
    // The inner joins drop instalments of stores the user may not see; the left joins keep stores
    // that have no region or no interest parameters, whose rate and days then read as 0. The upper
    // date bound is exclusive: with :dtFimMaisUm on the first of a month, an instalment stamped
    // 23:59 on the day before still counts.
    return QStringLiteral("SELECT ") + contasreceber::ColunasCliente() + QStringLiteral(", ") +
           dono +
           QStringLiteral("F.cdReferencia, F.dtVencimento, F.vlFatura, COALESCE(PE.vlJuros, 0) AS "
                          "vlJurosLoja, "
                          "COALESCE(PE.qtDiasJuros, 0) AS qtDiasJuros, ") +
           (venda ? produtosDaVenda(d) : QStringLiteral("'DUPLICATA'")) +
           // From the open instalments of the period (an index holds them by
           // due date) to their owners: the planner keeps the written order of
           // a statement of this many tables.
           QStringLiteral(" AS dsProdutosVenda FROM tbgFatura F ") +
           (venda ? QStringLiteral("JOIN tbgVenda V ON V.idVenda = F.idVenda ")
                  : QStringLiteral("JOIN finDuplicata V ON V.idDuplicata = F.idDuplicata ")) +
           QStringLiteral("JOIN vwPessoa P ON P.idPessoa = V.idPessoa ") +
           contasreceber::JuntaEnderecoCliente() +
           QStringLiteral(
                   "JOIN tbgLoja L ON L.idLoja = V.idLoja "
                   "JOIN vwLojaVisibilidade LV ON LV.idLoja = V.idLoja AND LV.idPessoa = :usuario "
                   "LEFT JOIN tbgRegiao R ON R.idRegiao = L.idRegiao ") +
           QStringLiteral(
                   "JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
                   "JOIN tbgStatusAdimplencia S ON S.idStatusAdimplencia = V.idStatusAdimplencia "
                   "LEFT JOIN tbgParametrosEmpresaLoja PEL ON PEL.idLoja = V.idLoja "
                   "LEFT JOIN tbgParametrosEmpresa PE ON PE.idParametrosEmpresa = "
                   "PEL.idParametroEmpresa "
                   "WHERE FP.flEmiteCarne = 1 AND F.dtPago IS NULL AND F.vlPago IS NULL AND "
                   "F.flExcluida = 0 "
                   "AND F.dtVencimento >= :dtInicio AND F.dtVencimento < :dtFimMaisUm");
}

} // namespace

// The conditions are glued after the WHERE of each branch, so they must be empty or begin with "
// AND", and may use only aliases that exist in both branches.
QString TfrmImpContasReceber::SqlRelatorio(const db::Dialect& d, const QString& condicoes) {
    // The ordering covers the whole union and so can name only output columns; nmCidade and
    // nmBairro reach it through ColunasCliente(). cdTipo comes last, and puts a duplicata (0)
    // before a sale (1) when city, district, ID and due date are all equal.
    return ramo(d, false) + condicoes + QStringLiteral(" UNION ALL ") + ramo(d, true) + condicoes +
           QStringLiteral(" ORDER BY nmCidade, nmBairro, ID, dtVencimento, cdTipo");
}

namespace {

// A null becomes an empty text, and trimming keeps a store name padded with blanks from forming a
// second group in MontaResumoLoja.
QString texto(const report::Value& v) { return v.isNull() ? QString() : v.toText().trimmed(); }
// Rounds while the amount is still a Currency, so the conversion to double carries whole cents and
// the formatting has no further rounding to decide.
QString dinheiro(const Currency& c) {
    return regional::formatFixed(c.roundedToCents().toDouble(), 2);
}
// A null amount counts as zero, so a row lacking one still takes part in the sums.
Currency moeda(const report::Value& v) { return v.isNull() ? Currency() : v.toMoney(); }

} // namespace

// Filtro comes from the base class and makes the filter lists and the period field; the pointers
// kept here are what Prepara and MontaRelatorio read later. The widgets created here have the form
// as parent, so Qt destroys them with it.
TfrmImpContasReceber::TfrmImpContasReceber(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent) {
    inadimplencia::IniciaModelos();
    setObjectName(QStringLiteral("frmImpContasReceber"));
    setWindowTitle(QStringLiteral("Relatório de Contas a Receber - Em Aberto"));
    Filtro->CriaRegioes(this, QStringLiteral("Região:"));
    Filtro->CriaLojas(this, QStringLiteral("Lojas:"));
    clbAdimplencia = Filtro->CriaLista(this, QStringLiteral("Status da Adimplência:"),
                                       QStringLiteral("Adimplencia"), contasreceber::SqlStatus);
    clbAdimplencia->chkTodos->setObjectName(QStringLiteral("chkStatusAdmiplencia"));
    Endereco = new contasreceber::TFiltroEndereco(*Filtro, this);
    // Offers only methods with flEmiteCarne = 1, the same test the statement makes; any other
    // method in this list could never yield a row.
    clbFormaPagamento = Filtro->CriaLista(
            this, QStringLiteral("Formas de Pagamento:"), QStringLiteral("FormaPagamento"),
            QStringLiteral("SELECT idFormaPagamento AS id, dsFormaPagamento AS nome FROM "
                           "finFormaPagamento "
                           "WHERE flEmiteCarne = 1 ORDER BY dsFormaPagamento"));
    clbFormaPagamento->chkTodos->setObjectName(QStringLiteral("chkFormas"));
    clbConvenio = Filtro->CriaLista(this, QStringLiteral("Convênio:"), QStringLiteral("Convenio"),
                                    contasreceber::SqlConvenios);
    clbConvenio->chkTodos->setObjectName(QStringLiteral("chkConvenios"));
    cmbNegativacao = new QComboBox(this);
    cmbNegativacao->setObjectName(QStringLiteral("cmbNegativacao"));
    cmbNegativacao->addItems(
            {QStringLiteral("TODOS"), QStringLiteral("SIM"), QStringLiteral("NÃO")});
    // Controle keeps its default here, which gives the edit boxes edtInicio and edtFim picked up
    // below. MontaExcel reads their text again for the sheet headings.
    TDefinicaoPeriodo definicao;
    definicao.NomeInicio = QStringLiteral("edtIni");
    definicao.NomeFim = QStringLiteral("edtFim");
    definicao.RotuloInicio = QStringLiteral("Vencimento entre:");
    definicao.RotuloFim = QStringLiteral("e");
    TCampoPeriodo* periodo = Filtro->CriaPeriodo(this, definicao);
    edtIni = periodo->edtInicio;
    edtFim = periodo->edtFim;
    Button1 = CriaVisualizar(QStringLiteral("Button1"));
    ArquivoRelatorio = QStringLiteral("ContasReceberGeral.fr3");
    Button2 = new QToolButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setText(QStringLiteral("Exportar"));
    Button2->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(Button2);
    Excel1 = menu->addAction(QStringLiteral("Excel"));
    Excel1->setObjectName(QStringLiteral("Excel1"));
    CSV1 = menu->addAction(QStringLiteral("CSV"));
    CSV1->setObjectName(QStringLiteral("CSV1"));
    Button2->setMenu(menu);

    auto* datas = new QHBoxLayout;
    datas->addWidget(periodo);
    datas->addStretch();
    datas->addWidget(new QLabel(QStringLiteral("Negativação no SPC"), this));
    datas->addWidget(cmbNegativacao);
    auto* listas = new QGridLayout;
    listas->addWidget(Filtro->Regioes, 0, 0);
    listas->addWidget(Filtro->Lojas, 0, 1);
    listas->addWidget(clbAdimplencia, 0, 2);
    listas->addWidget(Endereco->clbCidade, 1, 0);
    listas->addWidget(Endereco->clbBairro, 1, 1);
    listas->addWidget(clbFormaPagamento, 1, 2);
    listas->addWidget(clbConvenio, 2, 0);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(datas);
    l->addLayout(listas, 1);
    l->addLayout(botoes);

    // In MenuButtonPopup mode only the arrow opens the menu by itself. This makes a click on the
    // button's face open it too, since exporting needs a choice between the two formats.
    connect(Button2, &QToolButton::clicked, Button2, &QToolButton::showMenu);
    Liga(CSV1, &QAction::triggered, [this] { CSV1Click(); });
    Liga(Excel1, &QAction::triggered, [this] { Excel1Click(); });
    resize(900, 640);
}

void TfrmImpContasReceber::FormShow() {
    // The base class goes first because MontaFiltros ticks items already in the lists; over a list
    // still empty its loop would do nothing.
    TfrmRelatorio::FormShow();
    MontaFiltros();
}

void TfrmImpContasReceber::MontaFiltros() {
    // Every band but "not invoiced" (1) and "settled" (8) to start with.
    for (int i = 0; i < clbAdimplencia->clb->count(); ++i) {
        QListWidgetItem* item = clbAdimplencia->clb->item(i);
        // The status id is carried in the item's Qt::UserRole, so the ticks depend neither on the
        // wording nor on the position of an item. Both states are set outright, so ticks made
        // earlier are overwritten.
        const int id = item->data(Qt::UserRole).toInt();
        item->setCheckState(id == 1 || id == 8 ? Qt::Unchecked : Qt::Checked);
    }
    Endereco->MontaBairros();
}

// Takes regions, statuses, methods, agreements and dates from the fields Prepara has just set, but
// stores, address and SPC choice through Filtro, Endereco and cmbNegativacao at this moment.
// Called without Prepara, it would mix an earlier run's selections with the present ones.
void TfrmImpContasReceber::MontaRelatorio() {
    QString condicoes = Filtro->CondicaoLojas(QStringLiteral("V.idLoja")) +
                        TFiltroRelatorio::CondicaoIn(QStringLiteral("L.idRegiao"),
                                                     contasreceber::Chaves(Regiao)) +
                        TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idStatusAdimplencia"),
                                                     contasreceber::Chaves(Adimplencias)) +
                        Endereco->Condicoes() +
                        TFiltroRelatorio::CondicaoIn(QStringLiteral("F.idFormaPagamento"),
                                                     contasreceber::Chaves(Formas)) +
                        TFiltroRelatorio::CondicaoIn(QStringLiteral("V.idConvenio"),
                                                     contasreceber::Chaves(Convenios)) +
                        contasreceber::CondicaoNegativacao(cmbNegativacao->currentText());
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(SqlRelatorio(DM->ADOConnection1->dialect(), condicoes));
    q.ParamByName(QStringLiteral("usuario")).Value = Local->idUsuario;
    TPeriodo{dtIni, dtFim}.Vincula(q);
    Local->AbreConexao(q);
    // Days overdue and interest as of now, on the server's clock.
    const QDateTime agora = Local->DataServidor();
    // The first pair names the statement's date fields and money fields; the next list names the
    // fields the statement lacks, whose values the function gives for each row. One reading of the
    // clock serves the whole table, so no two rows are measured against different instants. The
    // function holds that reading by reference and must not outlive this method.
    Relatorio = contasreceber::Tabela(
            q,
            {{QStringLiteral("dtNascimento"), QStringLiteral("dtVenda"),
              QStringLiteral("dtVencimento")},
             {QStringLiteral("vlFatura"), QStringLiteral("vlJurosLoja")}},
            {QStringLiteral("qtDias"), QStringLiteral("vlMulta"), QStringLiteral("vlTotal")},
            [&agora](db::Query& r) {
                const QDateTime vencimento =
                        r.FieldByName(QStringLiteral("dtVencimento")).AsDateTime();
                // Rounded before the interest is worked out, so interest and total both start from
                // the amount in whole cents.
                const Currency fatura =
                        r.FieldByName(QStringLiteral("vlFatura")).AsCurrency().roundedToCents();
                const Currency multa = contasreceber::Juros(
                        fatura, r.FieldByName(QStringLiteral("vlJurosLoja")).AsCurrency(),
                        r.FieldByName(QStringLiteral("qtDiasJuros")).AsInteger(), vencimento,
                        agora);
                // The values answer by position to qtDias, vlMulta and vlTotal. An instalment of
                // 100.00 with 3.50 of interest gets a total of 103.50; without interest the total
                // is the rounded amount itself.
                return std::vector<report::Value>{contasreceber::DiasAtraso(vencimento, agora),
                                                  multa, fatura + multa};
            });
}

// Adds up Relatorio in one pass, so it needs MontaRelatorio to have run. Two rows of one store,
// 100.00 with 2.00 of interest and 50.00 with none, become one line: quantity 2, value 150.00,
// interest 2.00, total 152.00.
void TfrmImpContasReceber::MontaResumoLoja() {
    struct Soma {
        qint64 qtd = 0;
        Currency fatura, multa;
    };
    // The map keeps its keys sorted, so the summary comes out by store name although the rows
    // arrive by city. Looking up a name for the first time creates its entry with zero sums.
    std::map<QString, Soma> lojas;
    for (int r = 0; r < Relatorio->rowCount(); ++r) {
        Soma& s = lojas[texto(Valor(*Relatorio, r, QStringLiteral("nmLoja")))];
        s.qtd += 1;
        s.fatura += moeda(Valor(*Relatorio, r, QStringLiteral("vlFatura")));
        s.multa += moeda(Valor(*Relatorio, r, QStringLiteral("vlMulta")));
    }
    // A new table on each run, so lines of an earlier summary are not carried over.
    ResumoLoja = std::make_shared<report::TableDataSource>(report::fieldsOf(ColunasResumoLoja));
    for (const auto& [nome, s] : lojas)
        ResumoLoja->appendRow({nome, s.qtd, s.fatura, s.multa, s.fatura + s.multa});
}

// The part shared by the preview and both exports. With no usable period it stops before the query
// and Relatorio still holds the previous run's rows, so a caller must go no further on false.
// After true, Relatorio has at least one row.
bool TfrmImpContasReceber::Prepara(const QString& MensagemVazio, bool IconeErro) {
    const TSelecaoFiltro lojas = Filtro->SelecaoLojas();
    Lojas = lojas.IdLista();
    LegendaLojas = lojas.Legenda(QStringLiteral("TODAS AS LOJAS"));
    Bairros = Endereco->clbBairro->Selecao().IdLista();
    Adimplencias = clbAdimplencia->Selecao().IdLista();
    Formas = clbFormaPagamento->Selecao().IdLista();
    Convenios = clbConvenio->Selecao().IdLista();
    Regiao = Filtro->SelecaoRegioes().IdLista();
    const std::optional<TPeriodo> periodo = Filtro->LePeriodo();
    if (!periodo) return false;
    dtIni = periodo->Inicio;
    dtFim = periodo->Fim;
    MontaRelatorio();
    if (Relatorio->rowCount() == 0) {
        Local->MSG_OK(MensagemVazio, IconeErro);
        return false;
    }
    return true;
}

// The summary can only follow the shared Prepara, which renews Relatorio. Each dataset and its
// columns are bound under the same name, and both are bound again on each run because the tables
// are new objects.
bool TfrmImpContasReceber::Prepara() {
    if (!Prepara(QStringLiteral("Nenhum lançamento encontrado!"), false)) return false;
    MontaResumoLoja();
    frxReport.setDataset(QStringLiteral("Relatorio"), Relatorio);
    frxReport.setDataset(QStringLiteral("ResumoLoja"), ResumoLoja);
    frxReport.setColumns(QStringLiteral("Relatorio"), ColunasRelatorio);
    frxReport.setColumns(QStringLiteral("ResumoLoja"), ColunasResumoLoja);
    // The list is replaced whole, so the captions of an earlier run do not linger.
    Variaveis = {{QStringLiteral("Lojas"), QStringLiteral("Lojas: ") + LegendaLojas},
                 {QStringLiteral("PerIodo"),
                  QStringLiteral("PerÍodo: ") + dtIni.toString(QStringLiteral("dd/MM/yyyy")) +
                          QStringLiteral(" a ") + dtFim.toString(QStringLiteral("dd/MM/yyyy"))}};
    return true;
}

// The summary is not built here, because the file holds only the instalment rows.
void TfrmImpContasReceber::CSV1Click() {
    if (!Prepara(QStringLiteral("Não Há dados Para se Mostrar!"), true)) return;
    MontaCSV();
}

void TfrmImpContasReceber::Excel1Click() {
    if (!Prepara(QStringLiteral("Não Há dados Para se Mostrar!"), true)) return;
    // The shared Prepara renews only Relatorio. Without this step MontaExcel would find no summary
    // on a first run, or the totals of an earlier one.
    MontaResumoLoja();
    MontaExcel();
    Local->MostraExcel(Excel, QStringLiteral("ContasReceber"));
}

// The file's header keeps its own wording (no blank after "Nascimento");
// its fields are the declared columns, money without thousands points.
QStringList TfrmImpContasReceber::LinhasCSV() const {
    QStringList linhas{CabecalhoCSV};
    for (int r = 0; r < Relatorio->rowCount(); ++r) {
        QStringList campos;
        for (const report::Column& c : ColunasRelatorio) {
            const report::Value v = Valor(*Relatorio, r, c.field);
            // Money is tested first because dinheiro writes a null amount as zero with two
            // decimals, not as an empty field. The other kinds take the text TextoColuna makes of
            // them, passed through csv::Texto.
            campos << (c.kind == ColumnKind::Money
                               ? dinheiro(moeda(v))
                               : csv::Texto(TFiltroRelatorio::TextoColuna(c, v)));
        }
        linhas << csv::Linha(campos);
    }
    return linhas;
}

void TfrmImpContasReceber::MontaCSV() {
    // The lines are ready before the folder is asked for; giving up the choice of folder leaves
    // the disk untouched.
    const QStringList linhas = LinhasCSV();
    QString pasta;
    if (!Local->SelectDirectory(QStringLiteral("Selecione uma pasta para baixar os arquivos:"),
                                QString(), pasta))
        return;
    // The folder as chosen, with or without its closing separator.
    const QString arquivo =
            QDir(QDir::fromNativeSeparators(pasta)).filePath(QStringLiteral("Lista.CSV"));
    // The question comes up only when the file is already there, and any answer but yes leaves
    // that file as it is and ends without a message.
    if (QFileInfo::exists(arquivo) &&
        Local->MSG_SIM_NAO(QStringLiteral("O arquivo %1 já existe. Deseja substituí-lo?")
                                   .arg(QDir::toNativeSeparators(arquivo))) != mrYes)
        return;
    csv::Grava(arquivo, linhas);
    Local->MSG_OK(QStringLiteral("Arquivo Salvo com SUcesso!"));
}

void TfrmImpContasReceber::MontaExcel() {
    // Starts from an empty workbook, so a second export does not add its sheets to those of the
    // first.
    Excel = excel::Workbook();
    const QString periodo = QStringLiteral("Periodo de: ") + ui::maskText(edtIni) +
                            QStringLiteral(" até ") + ui::maskText(edtFim);
    excel::Worksheet& analitico = Excel.addSheet(QStringLiteral("Analítico"));
    TFiltroRelatorio::CabecalhoPlanilha(analitico, static_cast<int>(ColunasRelatorio.size()),
                                        QStringLiteral("Contas A Receber"), {periodo});
    TFiltroRelatorio::LinhasPlanilha(analitico, 5, ColunasRelatorio, *Relatorio);
    analitico.autoFitColumns();

    excel::Worksheet& resumo = Excel.addSheet(QStringLiteral("Resumo - Loja"));
    TFiltroRelatorio::CabecalhoPlanilha(resumo, static_cast<int>(ColunasResumoLoja.size()),
                                        QStringLiteral("Contas A Receber - Resumo Por Loja"),
                                        {periodo});
    // LinhasPlanilha returns the row after the last one written. With three stores the headings
    // stand in row 5 and the data in rows 6 to 8; it returns 9, so ultima is 8, the totals go in
    // row 9 and the count is =SUM(B6:B8).
    const int ultima =
            TFiltroRelatorio::LinhasPlanilha(resumo, 5, ColunasResumoLoja, *ResumoLoja) - 1;
    const int total = ultima + 1;
    Local->AddRodapeExcel(total, 1, QStringLiteral("TOTAIS"), false, false, resumo);
    Local->AddRodapeExcel(total, 2, QStringLiteral("=SUM(B6:B%1)").arg(ultima), false, true,
                          resumo);
    // Column numbers 3, 4 and 5 run alongside the letters C, D and E, so each total stands under
    // the column it adds: value, interest and total.
    int c = 3;
    for (const char* coluna : {"C", "D", "E"})
        Local->AddRodapeExcel(
                total, c++,
                QStringLiteral("=SUM(%1%2:%1%3)").arg(QLatin1String(coluna)).arg(6).arg(ultima),
                true, true, resumo);
    resumo.autoFitColumns();
}
