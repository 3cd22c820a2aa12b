/*
 * Builds one customer's financial record as two in-memory tables, the instalments and the products
 * bought, and hands both to the report. The user chooses a person type and looks the person up in
 * a modal registration form; the key kept in idPessoa is what both queries filter by. Prepara
 * drives the rest: it stops without a person, fills QRY and stops if that is empty, then fills
 * qryFichaProduto and binds each table with its column list. Lateness, interest and overdue
 * amounts depend on the clock, so they are worked out row by row in C++ after the SQL has run.
 */
#include "ufrmImpFichaCliente.h"
#include "CarteiraInadimplencia.h"
#include "ContasReceber.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "core/Local.h"
#include "platform/ui/EditMask.h"
#include "registrations/ufrmCadPessoaFisica.h"
#include "registrations/ufrmCadPessoaJuridica.h"

#include <QAction>
#include <QRegularExpression>
#include <QStyle>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// These texts are the combo's entries and also what the handlers compare currentText() with, so
// entry and test must remain the same string.
const QString PessoaFisica = QStringLiteral("PESSOA FÍSICA");
const QString PessoaJuridica = QStringLiteral("PESSOA JURÍDICA");
} // namespace

namespace {

using report::ColumnKind;
using namespace Qt::StringLiterals;

// The customer, printed once above their instalments, heads each row.
const report::Columns ColunasFichaCliente{{u"cdPessoa"_s, u"Cód. Cliente"_s, ColumnKind::Text},
                                          {u"nmPessoa"_s, u"Cliente"_s, ColumnKind::Text},
                                          {u"cdCPFCNPJ"_s, u"CNPJ/CPF"_s, ColumnKind::Text},
                                          {u"cdTelefoneC1"_s, u"Celular 1"_s, ColumnKind::Text},
                                          {u"cdTelefoneC2"_s, u"Celular 2"_s, ColumnKind::Text},
                                          {u"cdTelefoneFixo"_s, u"Telefone"_s, ColumnKind::Text},
                                          {u"cdCEP"_s, u"CEP"_s, ColumnKind::Text},
                                          {u"nmLogradouro"_s, u"Endereço"_s, ColumnKind::Text},
                                          {u"nnEndereco"_s, u"Nº"_s, ColumnKind::Text},
                                          {u"nmBairro"_s, u"Bairro"_s, ColumnKind::Text},
                                          {u"nmCidade"_s, u"Cidade"_s, ColumnKind::Text},
                                          {u"sgEstado"_s, u"UF"_s, ColumnKind::Text}};
// Must stay below ColunasFichaCliente: objects at namespace scope in one file are initialised in
// order of definition, and this one adds to that list. qtDias, vlMulta and vlTotal are not fields
// of the SQL; MontaFaturas computes them under these names.
const report::Columns ColunasFichaFaturas =
        ColunasFichaCliente +
        report::Columns{{u"dsApelido"_s, u"Apelido"_s, ColumnKind::Text},
                        {u"dtNascimento"_s, u"Nascimento"_s, ColumnKind::Date},
                        {u"dsComplemento"_s, u"Complemento"_s, ColumnKind::Text},
                        {u"SPC"_s, u"SPC"_s, ColumnKind::Text},
                        {u"vlFatura"_s, u"Valor"_s, ColumnKind::Money},
                        {u"dtVencimento"_s, u"Vencimento"_s, ColumnKind::Date},
                        {u"cdReferencia"_s, u"Ref."_s, ColumnKind::Text},
                        {u"qtDias"_s, u"Atraso"_s, ColumnKind::Integer},
                        {u"vlMulta"_s, u"Multa"_s, ColumnKind::Money},
                        {u"vlTotal"_s, u"Total"_s, ColumnKind::Money},
                        {u"Tipo"_s, u"Documento"_s, ColumnKind::Text},
                        {u"cd"_s, u"Nº Documento"_s, ColumnKind::Text},
                        {u"vlPago"_s, u"Pago"_s, ColumnKind::Money},
                        {u"dtPago"_s, u"Pagamento"_s, ColumnKind::Date},
                        {u"cdLoja"_s, u"Loja"_s, ColumnKind::Text},
                        {u"dsFormaPagamento"_s, u"Forma Pagamento"_s, ColumnKind::Text}};
// The products of each sale, under the customer and the sale.
const report::Columns ColunasFichaProdutos =
        ColunasFichaCliente + report::Columns{{u"cdVenda"_s, u"Cód. Venda"_s, ColumnKind::Text},
                                              {u"dtVenda"_s, u"Dt. Venda"_s, ColumnKind::Text},
                                              {u"cdLoja"_s, u"Loja"_s, ColumnKind::Text},
                                              {u"nmLoja"_s, u"Nome da Loja"_s, ColumnKind::Text},
                                              {u"qtProduto"_s, u"Qtd."_s, ColumnKind::Integer},
                                              {u"cdProduto"_s, u"Cód. Produto"_s, ColumnKind::Text},
                                              {u"dsProduto"_s, u"Produto"_s, ColumnKind::Text}};

} // namespace

// The customer is looked up, not picked from the panel: it has no lists.
TfrmImpFichaCliente::TfrmImpFichaCliente(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    inadimplencia::IniciaModelos();
    setObjectName(QStringLiteral("frmImpFichaCliente"));
    setWindowTitle(QStringLiteral("Ficha Financeira do Cliente"));
    cmbTipo = new QComboBox(this);
    cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    cmbTipo->addItems({PessoaFisica, PessoaJuridica});
    bedtPessoa = new QLineEdit(this);
    bedtPessoa->setObjectName(QStringLiteral("bedtPessoa"));
    // Read-only, so that the name shown cannot be typed away from idPessoa, which the lookup sets
    // together with it.
    bedtPessoa->setReadOnly(true);
    QAction* busca = bedtPessoa->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           QLineEdit::TrailingPosition);
    busca->setObjectName(QStringLiteral("bedtPessoaBotao"));
    medtCNPJ = new QLineEdit(this);
    medtCNPJ->setObjectName(QStringLiteral("medtCNPJ"));
    medtCNPJ->setReadOnly(true);
    Label12 = new QLabel(QStringLiteral("CPF"), this);
    Label12->setObjectName(QStringLiteral("Label12"));
    btnGerarResumo = CriaVisualizar(QStringLiteral("btnGerarResumo"));
    ArquivoRelatorio = QStringLiteral("FichaFinanceira.fr3");

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Tipo"), this), 0, 0);
    g->addWidget(cmbTipo, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Nome"), this), 0, 1);
    g->addWidget(bedtPessoa, 1, 1);
    g->addWidget(Label12, 0, 2);
    g->addWidget(medtCNPJ, 1, 2);
    g->addWidget(btnGerarResumo, 2, 2);
    g->setColumnStretch(1, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addStretch();
    // Connected after the entries were added, because the first entry of an empty combo already
    // moves the index from -1 to 0. The first run of cmbTipoChange comes from FormShow instead.
    Liga(cmbTipo, &QComboBox::currentIndexChanged, [this] { cmbTipoChange(); });
    Liga(busca, &QAction::triggered, [this] { bedtPessoaRightButtonClick(); });
    resize(640, 140);
}

// The constructor sets the CPF label but no mask, so the handler runs once here to bring label and
// mask into line with the combo.
void TfrmImpFichaCliente::FormShow() {
    TfrmRelatorio::FormShow();
    cmbTipoChange();
}

// The order matters: the document is read under the old mask, the mask is swapped, and the text is
// then set again so that the new mask lays it out.
void TfrmImpFichaCliente::cmbTipoChange() {
    // The chosen person stays chosen; only how the document reads changes.
    const QString documento = TGeral::LimpaCNPJ(ui::maskText(medtCNPJ));
    // Whatever is not PESSOA FÍSICA is treated as a company, here and in the lookup.
    const bool fisica = cmbTipo->currentText() == PessoaFisica;
    Label12->setText(fisica ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
    // A CPF has eleven digits, one for each 9 of the mask: 12345678901 reads 123.456.789-01.
    ui::setEditMask(medtCNPJ, fisica ? QStringLiteral("!999.999.999-99;0;_") : TGeral::MascaraCNPJ);
    medtCNPJ->setText(documento);
}

// Uses the registration form of the chosen type as a picker and takes the record its query stands
// on when the dialog closes with OK. Any other result returns before a field is touched, so the
// earlier person stays chosen.
void TfrmImpFichaCliente::bedtPessoaRightButtonClick() {
    const bool fisica = cmbTipo->currentText() == PessoaFisica;
    // The form is owned here and destroyed on return, so key, name and document are copied out of
    // its query rather than referred to later.
    std::unique_ptr<TfrmCadPessoa> f;
    if (fisica)
        f = std::make_unique<TfrmCadPessoaFisica>();
    else
        f = std::make_unique<TfrmCadPessoaJuridica>();
    f->Secundaria = true;
    f->OcultarBarraSuperior();
    if (Local->ShowModal(*f) != mrOk) return;
    // Cleared before the query is checked: OK on a closed or empty query leaves no person at all,
    // and Prepara then asks for one.
    idPessoa = 0;
    bedtPessoa->clear();
    medtCNPJ->clear();
    if (!f->QRY->Active() || f->QRY->IsEmpty()) return;
    idPessoa = f->QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger();
    bedtPessoa->setText(f->QRY->FieldByName(QStringLiteral("nmPessoa")).AsString().trimmed());
    // The type was read before the dialog opened, so the field asked for belongs to the form that
    // was created.
    medtCNPJ->setText(
            f->QRY->FieldByName(fisica ? QStringLiteral("cdCPF") : QStringLiteral("cdCNPJ"))
                    .AsString()
                    .trimmed());
}

// The person's instalments: those of the sales that are the person's, then
// those of the duplicatas of a sale-less instalment that are the person's (an
// instalment belongs to one or the other), each found by the owner's key.
QString TfrmImpFichaCliente::SqlFaturas() {
    // Writes one half of the union. dono must define the aliases F, V and D and end in a space;
    // condicao closes the WHERE. Sharing the select list gives both halves the same columns in the
    // same order, as UNION ALL requires. The sale wins in each COALESCE: an instalment of sale 7
    // yields 'Venda' and id 7, even if it also has a duplicata, while one of duplicata 3 alone
    // yields 'Duplicata' and id 3.
    const auto ramo = [](const QString& dono, const QString& condicao) {
        return QStringLiteral(
                       "SELECT CASE WHEN F.idVenda IS NOT NULL THEN 'Venda' ELSE 'Duplicata' END "
                       "AS Tipo, "
                       "COALESCE(V.idVenda, D.idDuplicata) AS id, COALESCE(V.cdVenda, "
                       "D.cdDuplicata) AS cd, "
                       "CASE WHEN F.idVenda IS NULL THEN D.dtRegistro END AS "
                       "dtRegistroDuplicata, ") +
               contasreceber::ColunasCliente() +
               QStringLiteral(", F.idFatura, F.vlFatura, F.cdReferencia, F.dtVencimento, "
                              "F.vlPago, F.dtPago, "
                              "COALESCE(L.vlJuros, 0) AS vlJurosLoja, COALESCE(L.qtDiasJuros, 0) "
                              "AS qtDiasJuros, FP.dsFormaPagamento FROM ") +
               dono +
               QStringLiteral("JOIN vwPessoa P ON P.idPessoa = COALESCE(V.idPessoa, D.idPessoa) "
                              "JOIN vwLoja L ON L.idLoja = COALESCE(V.idLoja, D.idLoja) "
                              "LEFT JOIN tbgRegiao R ON R.idRegiao = L.idRegiao ") +
               contasreceber::JuntaEnderecoCliente() +
               QStringLiteral("LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = "
                              "F.idFormaPagamento "
                              "WHERE F.flExcluida = 0 AND ") +
               condicao;
    };
    // UNION ALL removes no duplicates. The test V.idPessoa IS NULL in the second half is what
    // keeps an instalment with both a sale and a duplicata of this person from being listed, and
    // added up, twice. idFatura settles the order of instalments with the same due date.
    return QStringLiteral("SELECT X.* FROM (") +
           ramo(QStringLiteral("tbgVenda V JOIN tbgFatura F ON F.idVenda = V.idVenda "
                               "LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata "),
                QStringLiteral("V.idPessoa = :pessoa")) +
           QStringLiteral(" UNION ALL ") +
           ramo(QStringLiteral("finDuplicata D JOIN tbgFatura F ON F.idDuplicata = D.idDuplicata "
                               "LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda "),
                QStringLiteral("D.idPessoa = :pessoa AND V.idPessoa IS NULL")) +
           QStringLiteral(") X ORDER BY X.dtVencimento, X.idFatura");
}

// The customer's record is whole: every instalment and purchase of the
// person, in whichever store, so "TOTAL ATRASADO" is the whole debt.
void TfrmImpFichaCliente::MontaFaturas() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(SqlFaturas());
    q.ParamByName(QStringLiteral("pessoa")).Value = idPessoa;
    Local->AbreConexao(q);
    // Read once, so that all open instalments are measured to the same instant. The lambda below
    // holds it by reference and must not be kept beyond this function.
    const QDateTime agora = Local->DataServidor();
    // The computed columns are matched by position: the seven names listed here and the seven
    // values the lambda returns must be added, removed or moved together.
    QRY = contasreceber::Tabela(
            q,
            {{QStringLiteral("dtNascimento"), QStringLiteral("dtRegistroDuplicata"),
              QStringLiteral("dtVencimento"), QStringLiteral("dtPago")},
             {QStringLiteral("vlFatura"), QStringLiteral("vlPago"), QStringLiteral("vlJurosLoja")}},
            {QStringLiteral("dtRegistro"), QStringLiteral("flVencida"), QStringLiteral("qtDias"),
             QStringLiteral("vlMulta"), QStringLiteral("vlAtrasado"), QStringLiteral("vlAVencer"),
             QStringLiteral("vlTotal")},
            [&agora](db::Query& r) {
                auto f = [&r](const char* nome) { return r.FieldByName(QLatin1String(nome)); };
                const QDateTime vencimento = f("dtVencimento").AsDateTime();
                // A payment date or a paid amount is enough to count as settled, and a settled
                // instalment goes into neither vlAtrasado nor vlAVencer.
                const bool aberta = f("dtPago").IsNull() && f("vlPago").IsNull();
                // Interest runs to the payment day, or to now while open.
                const QDateTime fim = aberta ? agora : f("dtPago").AsDateTime();
                const Currency valor = f("vlFatura").AsCurrency().roundedToCents();
                // One full day is allowed after the due moment: due on 10 March at 00:00, an open
                // instalment is overdue only after 11 March 00:00.
                const bool vencida = aberta && agora > vencimento.addDays(1);
                const db::Field registro = f("dtRegistroDuplicata");
                const Currency juros =
                        contasreceber::Juros(valor, f("vlJurosLoja").AsCurrency(),
                                             f("qtDiasJuros").AsInteger(), vencimento, fim);
                // For an overdue instalment of 100.00 on which Juros gives 2.50, vlMulta is 2.50,
                // vlAtrasado 100.00, vlAVencer zero and vlTotal 102.50. Interest stays out of the
                // overdue amount and enters only vlTotal, which settled instalments get as well.
                return std::vector<report::Value>{
                        registro.IsNull() ? report::Value()
                                          : report::Value(registro.AsDate().toString(
                                                    QStringLiteral("dd/MM/yyyy"))),
                        vencida ? 1 : 0,
                        contasreceber::DiasAtraso(vencimento, fim),
                        juros,
                        vencida ? valor : Currency(),
                        aberta && !vencida ? valor : Currency(),
                        f("vlFatura").AsCurrency() + juros};
            });
}

// Gives one row per product line of the person's sales; a sale without product lines drops out
// through the inner joins. The store is that of the product sold, as L is joined by PR.idLoja and
// not by the sale.
void TfrmImpFichaCliente::MontaProdutos() {
    db::Query q(DM->ADOConnection1);
    // The raw date is named dtVendaData because dtVenda is the name of the text column computed
    // below. Ordering by cdVenda and then by the line's key keeps the products of a sale together.
    q.SQL.setText(
            QStringLiteral("SELECT V.cdVenda, V.dtVenda AS dtVendaData, ") +
            contasreceber::ColunasCliente() +
            QStringLiteral(", VP.qtProduto, PR.cdProduto, PR.dsProduto "
                           "FROM tbgVenda V "
                           "JOIN tbgVendaProduto VP ON VP.idVenda = V.idVenda "
                           "JOIN vwProduto PR ON PR.idProdutoLoja = VP.idProdutoLoja "
                           "JOIN tbgLoja L ON L.idLoja = PR.idLoja "
                           "LEFT JOIN tbgRegiao R ON R.idRegiao = L.idRegiao "
                           "JOIN vwPessoa P ON P.idPessoa = V.idPessoa ") +
            contasreceber::JuntaEnderecoCliente() +
            QStringLiteral("WHERE V.idPessoa = :pessoa ORDER BY V.cdVenda, VP.idVendaProduto"));
    q.ParamByName(QStringLiteral("pessoa")).Value = idPessoa;
    Local->AbreConexao(q);
    qryFichaProduto = contasreceber::Tabela(
            q, {{QStringLiteral("dtNascimento"), QStringLiteral("dtVendaData")}, {}},
            {QStringLiteral("dtVenda")}, [](db::Query& r) {
                const db::Field d = r.FieldByName(QStringLiteral("dtVendaData"));
                // A missing date stays a null value instead of being turned into text.
                return std::vector<report::Value>{
                        d.IsNull()
                                ? report::Value()
                                : report::Value(d.AsDate().toString(QStringLiteral("dd/MM/yyyy")))};
            });
}

// The products are queried only once instalments were found, so a person with purchases but no
// instalments gets the message and no report.
bool TfrmImpFichaCliente::Prepara() {
    // Zero is both the starting value and what a lookup without a record leaves behind.
    if (idPessoa <= 0) {
        Local->MSG_OK(QStringLiteral("Informe o Cliente!"));
        cmbTipo->setFocus();
        return false;
    }
    MontaFaturas();
    if (QRY->rowCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhum resultado encontrado!"));
        return false;
    }
    MontaProdutos();
    frxReport.setDataset(QStringLiteral("Relatorio"), QRY);
    frxReport.setColumns(QStringLiteral("Relatorio"), ColunasFichaFaturas);
    frxReport.setDataset(QStringLiteral("FichaVenda"), qryFichaProduto);
    frxReport.setColumns(QStringLiteral("FichaVenda"), ColunasFichaProdutos);
    return true;
}
