/*
 * Drives the dialog for one payment line, from loading the offered methods to handing back the
 * checked entry. EscolheTipo starts each switch of kind: MontaFormas fills qryDados and cmbForma
 * in the same order, LimpaCampos resets the amounts, and cmbFormaChange shows the picked row's
 * details. btnAdicionarClick then gathers the inputs, lets VerificaPagamento judge them and fills
 * Escolhida before closing. The cursor of qryDados is shared state, which LinhaEscolhida moves to
 * the picked row before fields are read. The customer and the remaining amount must be set before
 * showing, because FormShow already uses both.
 */
#include "ufrmAdicionaFormaPagamento.h"
#include "LinhaVenda.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "database/procedures/tbg/RegrasPagamentoVenda.h"
#include "platform/db/Query.h"
#include "platform/ui/NumericEdits.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace database::venda;

namespace {

// Disabled inputs are drawn with the button face, enabled ones white.
void habilita(QWidget* w, bool sim) {
    w->setEnabled(sim);
    QPalette p = w->palette();
    // Setting a role without naming a colour group changes it for the active, inactive and
    // disabled groups alike. The colour therefore no longer follows the enabled state by itself,
    // and switching a field with a bare setEnabled would leave the wrong background.
    p.setColor(QPalette::Base,
               sim ? QColor(Qt::white) : QGuiApplication::palette().color(QPalette::Button));
    w->setPalette(p);
}

// Read-only rather than disabled, so the user can still select and copy the text. The parent
// widget owns the edit and deletes it.
QLineEdit* leitura(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(true);
    return e;
}

} // namespace

// The widget pointers have no initial value in the class, so each must be assigned here before a
// handler can touch it. Signals are connected last for the same reason, and the first data is
// loaded in FormShow, when the caller's inputs are known.
TfrmAdicionaFormaPagamento::TfrmAdicionaFormaPagamento(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAdicionaFormaPagamento"));
    setWindowTitle(QStringLiteral("Adicionar Forma de Pagamento"));
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));
    qryMaquinetas = new db::Query(DM->ADOConnection1, this);

    auto* tipos = new QGroupBox(this);
    auto* t = new QHBoxLayout(tipos);
    rbDinheiro = new QRadioButton(QStringLiteral("DINHEIRO (F3)"), tipos);
    rbDinheiro->setObjectName(QStringLiteral("rbDinheiro"));
    rbCartao = new QRadioButton(QStringLiteral("CARTÃO   (F4)"), tipos);
    rbCartao->setObjectName(QStringLiteral("rbCartao"));
    rbPrazo = new QRadioButton(QStringLiteral("A PRAZO  (F5)"), tipos);
    rbPrazo->setObjectName(QStringLiteral("rbPrazo"));
    auto* grupo = new QButtonGroup(this);
    grupo->setExclusive(true);
    // Ids count up from AVista in button order and are passed to EscolheTipo as the kind.
    // Reordering the buttons without the constants would load the wrong methods: with cash as 1,
    // the second button must be card (2) and the third instalments (3).
    int id = AVista;
    for (QRadioButton* b : {rbDinheiro, rbCartao, rbPrazo}) {
        grupo->addButton(b, id++);
        t->addWidget(b);
    }

    cmbForma = NovoCombo(this, "cmbForma", QStringLiteral("Forma de Pagamento"));
    edtRede = leitura(this, "edtRede");
    edtBandeira = leitura(this, "edtBandeira");
    dedtVencimento = NovoCampo<QDateEdit>(this, "dedtVencimento", QStringLiteral("Vencimento"));
    dedtVencimento->setCalendarPopup(true);
    dedtVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cmbMaquineta = NovoCombo(this, "cmbMaquineta", QStringLiteral("Maquineta"));
    edtautorizacao = NovoEdit(this, "edtautorizacao", QStringLiteral("Número da Autorização"), 50);
    edtNSU = NovoEdit(this, "edtNSU", QStringLiteral("NSU - Doc/CV"), 50);
    SomenteDigitos(edtNSU);
    iedtParcelas = new TIntegerEdt(this);
    iedtParcelas->setObjectName(QStringLiteral("iedtParcelas"));
    iedtParcelas->setMaxDigitado(2);
    fedtValor = new TFloatEdt(this);
    fedtValor->setObjectName(QStringLiteral("fedtValor"));
    fedtValor->setMaxDigitado(8);
    fedtTotal = new TFloatEdt(this);
    fedtTotal->setObjectName(QStringLiteral("fedtTotal"));
    fedtTotal->setReadOnly(true);
    fedtRestante = new TFloatEdt(this);
    fedtRestante->setObjectName(QStringLiteral("fedtRestante"));
    fedtRestante->setReadOnly(true);

    auto* g = new QGridLayout;
    Celula(g, 0, 0, QStringLiteral("FORMA DE PAGAMENTO"), cmbForma, 2);
    Celula(g, 0, 2, QStringLiteral("Rede"), edtRede);
    Celula(g, 0, 3, QStringLiteral("Bandeira"), edtBandeira);
    Celula(g, 2, 0, QStringLiteral("Vencimento"), dedtVencimento);
    Celula(g, 2, 1, QStringLiteral("Maquineta"), cmbMaquineta, 3);
    Celula(g, 4, 0, QStringLiteral("Número da Autorização"), edtautorizacao, 2);
    Celula(g, 4, 2, QStringLiteral("NSU - Doc/CV"), edtNSU, 2);
    Celula(g, 6, 0, QStringLiteral("Qtde"), iedtParcelas);
    Celula(g, 6, 1, QStringLiteral("Valor"), fedtValor);
    Celula(g, 6, 2, QStringLiteral("PARCELA"), fedtTotal);
    Celula(g, 6, 3, QStringLiteral("Restante"), fedtRestante);

    btnAdicionar = new QPushButton(QStringLiteral("Adicionar"), this);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    // In a Qt dialog an auto-default button can be pressed by Enter from another field, which here
    // would submit a half-filled line.
    btnAdicionar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral(" Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAdicionar);
    botoes->addWidget(btnCancelar);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tipos);
    lay->addLayout(g);
    lay->addLayout(botoes);

    // idClicked reports clicks by the user, not setChecked, so EscolheTipo can set the radio
    // buttons itself without being called again.
    connect(grupo, &QButtonGroup::idClicked, this,
            [this](int tipo) { Evento([this, tipo] { EscolheTipo(tipo); }); });
    Liga(cmbForma, &QComboBox::currentIndexChanged, [this] { cmbFormaChange(); });
    connect(fedtValor, &TFloatEdt::OnChange, this, [this] { CalculaParcela(); });
    connect(iedtParcelas, &TIntegerEdt::OnChange, this, [this] { CalculaParcela(); });
    Liga(btnAdicionar, &QPushButton::clicked, [this] { btnAdicionarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

// The exact Currency is kept for the checks, and the edit only displays it. Reading the amount
// back from the edit would bring in a conversion through double.
void TfrmAdicionaFormaPagamento::setRestante(Currency restante) {
    m_restante = restante;
    fedtRestante->setValor(restante.toDouble());
}

// The terminal list starts with just its caption, whose key 0 means no terminal. The permission is
// read once per showing, and the choice of cash comes last because it runs the query and fills the
// fields.
void TfrmAdicionaFormaPagamento::FormShow() {
    TfrmSimples::FormShow();
    cmbMaquineta->clear();
    cmbMaquineta->addItem(QStringLiteral("- MAQUINETAS -"), 0);
    PermissaoIncluirFinanceiraNaoTabelado = Local->PossuiOperacao(OpFinanceiraNaoTabelado);
    EscolheTipo(AVista);
}

// Handled keys are accepted here, while other keys return early with the event left as it came.
void TfrmAdicionaFormaPagamento::FormKeyDown(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F3: EscolheTipo(AVista); break;
    case Qt::Key_F4: EscolheTipo(Cartao); break;
    case Qt::Key_F5: EscolheTipo(APrazo); break;
    default: return;
    }
    e->accept();
}

void TfrmAdicionaFormaPagamento::EscolheTipo(int tipo) {
    // Zero marks the switch in progress. Refilling cmbForma changes its index and can run
    // cmbFormaChange, which would query terminals under the previous kind if Operacao still said
    // card. LimpaCampos sets the new kind, and the explicit call at the end then refreshes the
    // details with it.
    Operacao = 0;
    // In an exclusive group the checked button ignores setChecked(false). It is released when the
    // new kind's button is checked, so the order of these three calls does not matter.
    rbDinheiro->setChecked(tipo == AVista);
    rbCartao->setChecked(tipo == Cartao);
    rbPrazo->setChecked(tipo == APrazo);
    MontaFormas(tipo);
    // Item 0 is the caption, so a count above 1 means at least one real method. Cash preselects
    // the first of them, while card and instalments stay on the caption until the user picks.
    if (tipo == AVista && cmbForma->count() > 1) cmbForma->setCurrentIndex(1);
    LimpaCampos(tipo);
    cmbFormaChange();
}

// Credit methods once per earlier sale of the customer that holds credit,
// the other methods without brand, and the card methods whose network has an
// active terminal in the user's shop.
void TfrmAdicionaFormaPagamento::MontaFormas(int tipo) {
    qryDados->Close();
    qryDados->Parameters.Clear();
    // Column names come from the first SELECT, so the other two must keep the same 13 columns in
    // the same order. ORDER BY 2, 12 sorts by description and then by sale, which puts the entries
    // of one credit method side by side. COALESCE on idTipoForma keeps methods with a null type,
    // which a plain <> would drop. The first two branches need a null brand and the third joins on
    // one, so no method comes from two branches.
    qryDados->SQL.setText(QStringLiteral(
            "SELECT F.idFormaPagamento, F.dsFormaPagamento, F.idTipoVenda, COALESCE(F.nnImagem, 3) "
            "AS nnImagem, F.flEmiteCarne, "
            "F.prcDesconto, 0 AS idRede, 'N/D' AS nmRede, 'N/D' AS nmBandeira, V.vlCredito, "
            "F.idTipoForma, V.idVenda, F.flHabilitaNSU "
            "FROM finFormaPagamento F JOIN tbgVenda V ON V.idPessoa = :pessoa AND V.vlCredito > 0 "
            "WHERE F.idTipoForma = :credito AND F.idBandeira IS NULL AND F.flDesativada = 0 AND "
            "F.idTipoVenda = :tipo "
            "UNION ALL "
            "SELECT F.idFormaPagamento, F.dsFormaPagamento, F.idTipoVenda, COALESCE(F.nnImagem, "
            "3), F.flEmiteCarne, F.prcDesconto, "
            "0, 'N/D', 'N/D', 0, F.idTipoForma, NULL, F.flHabilitaNSU "
            "FROM finFormaPagamento F "
            "WHERE COALESCE(F.idTipoForma, 0) <> :credito AND F.idBandeira IS NULL AND "
            "F.flDesativada = 0 AND F.idTipoVenda = :tipo "
            "UNION ALL "
            "SELECT F.idFormaPagamento, F.dsFormaPagamento, F.idTipoVenda, COALESCE(F.nnImagem, "
            "3), F.flEmiteCarne, F.prcDesconto, "
            "R.idRede, R.nmRede, B.nmBandeira, 0, F.idTipoForma, NULL, F.flHabilitaNSU "
            "FROM finFormaPagamento F JOIN finRede R ON R.idRede = F.idRede JOIN finBandeira B ON "
            "B.idBandeira = F.idBandeira "
            "WHERE F.flDesativada = 0 AND F.idTipoVenda = :tipo AND EXISTS (SELECT 1 FROM "
            "finMaquineta M "
            "WHERE M.idRede = F.idRede AND M.idLoja = :loja AND M.flDesativada = 0) "
            "ORDER BY 2, 12"));
    qryDados->ParamByName(QStringLiteral("pessoa")).Value = idPessoa;
    qryDados->ParamByName(QStringLiteral("credito")).Value = TipoFormaCredito;
    qryDados->ParamByName(QStringLiteral("tipo")).Value = tipo;
    qryDados->ParamByName(QStringLiteral("loja")).Value = Local->idLoja;
    Local->AbreConexao(*qryDados);
    // One item per row: the same credit method stands for each sale whose credit it spends.
    cmbForma->clear();
    cmbForma->addItem(QStringLiteral("- FORMAS DE PAGAMENTO -"), 0);
    // Items must be added in row order with none skipped, since LinhaEscolhida finds the row by
    // position. The method id could not identify it: a customer with credit in two sales gets two
    // items with the same id.
    for (qryDados->First(); !qryDados->Eof(); qryDados->Next())
        cmbForma->addItem(
                qryDados->FieldByName(QStringLiteral("dsFormaPagamento")).AsString().trimmed(),
                qryDados->FieldByName(QStringLiteral("idFormaPagamento")).AsInteger());
    cmbForma->setCurrentIndex(0);
}

// Puts the amounts at their defaults for the new kind. It also ends the switch by setting
// Operacao, so it has to run after MontaFormas.
void TfrmAdicionaFormaPagamento::LimpaCampos(int tipo) {
    habilita(iedtParcelas, true);
    habilita(fedtValor, true);
    const QDate hoje = Local->dtServidor.date();
    // Cash falls due on the server's date, the other kinds one month later. addMonths stops at the
    // end of a shorter month, so 31 January gives 28 or 29 February.
    dedtVencimento->setDate(tipo == AVista ? hoje : hoje.addMonths(1));
    // Proposes the whole remaining amount, so a sale paid by one method needs no typing.
    fedtValor->setValor(m_restante.toDouble());
    habilita(cmbMaquineta, tipo == Cartao);
    // Cash is fixed at one instalment. For the other kinds the count is left as it was, so a
    // switch from cash starts at 1 but can be edited.
    if (tipo == AVista) {
        iedtParcelas->setValor(1);
        habilita(iedtParcelas, false);
    }
    CalculaParcela();
    Operacao = tipo;
}

bool TfrmAdicionaFormaPagamento::LinhaEscolhida() {
    // The caption shifts items by one, and record numbers start at 1. Index 3 gives linha 2 and
    // record 3; index 0 gives -1, and an empty combo's -1 gives -2, both refused without moving
    // the cursor.
    const int linha = cmbForma->currentIndex() - 1;
    if (linha < 0 || linha >= qryDados->RecordCount()) return false;
    qryDados->setRecNo(linha + 1);
    return true;
}

void TfrmAdicionaFormaPagamento::cmbFormaChange() {
    const bool escolhida = LinhaEscolhida();
    bool nsu = false;
    if (!escolhida) {
        // With no method picked, the details go back to the values the query gives a method
        // without brand: network 0 and 'N/D'.
        idAdministradora = 0;
        edtRede->setText(QStringLiteral("N/D"));
        edtBandeira->setText(QStringLiteral("N/D"));
    } else {
        idAdministradora = qryDados->FieldByName(QStringLiteral("idRede")).AsInteger();
        edtRede->setText(qryDados->FieldByName(QStringLiteral("nmRede")).AsString().trimmed());
        edtBandeira->setText(
                qryDados->FieldByName(QStringLiteral("nmBandeira")).AsString().trimmed());
        nsu = qryDados->FieldByName(QStringLiteral("flHabilitaNSU")).AsBoolean();
    }
    // Both codes are opened or closed together by the method's flHabilitaNSU, and stay closed
    // while the caption is selected.
    habilita(edtautorizacao, nsu);
    habilita(edtNSU, nsu);
    // Terminals matter only to a card line, and the network that filters them comes from the row
    // just read. Each new card method reloads the list, so a terminal of the former network cannot
    // stay selected.
    if (!escolhida || Operacao != Cartao) return;
    MontaComboSQL(
            qryMaquinetas,
            QStringLiteral(
                    "SELECT M.idMaquineta, M.cdMaquineta || ' - ' || L.nmLoja AS nmMaquineta FROM "
                    "finMaquineta M "
                    "JOIN tbgLoja L ON L.idLoja = M.idLoja "
                    "WHERE M.flDesativada = 0 AND M.idRede = :r AND M.idLoja = :l ORDER BY 2"),
            QStringLiteral("- MAQUINETAS -"), QStringLiteral("idMaquineta"),
            QStringLiteral("nmMaquineta"), cmbMaquineta, 0,
            Binds{{QStringLiteral("r"), idAdministradora}, {QStringLiteral("l"), Local->idLoja}});
}

// Rounding happens in this one place, so the instalment shown and the value stored start from the
// same cents: 10.256 counts as 10.26.
Currency TfrmAdicionaFormaPagamento::valorDigitado() const {
    return Currency::fromDouble(fedtValor->Valor()).roundedToCents();
}

void TfrmAdicionaFormaPagamento::CalculaParcela() {
    const int qt = iedtParcelas->Valor();
    const Currency valor = valorDigitado();
    // The test for a zero count prevents a division by zero while the field is empty. With 300.00
    // in 3 the field shows 100.00. It is display only, as Escolhida keeps the total and the count.
    fedtTotal->setValor(qt == 0 || valor == Currency() ? 0 : (valor / qt).toDouble());
}

// Matches the instalment count exactly: if a method has fees for 1 and 3 instalments, asking for 2
// yields 0, not a neighbouring fee. Being static, it can be called without an open dialog.
double TfrmAdicionaFormaPagamento::RetornaTaxaMaquineta(int idForma, int qtParcelas) {
    return Local
            ->Volte(QStringLiteral("SELECT vlTaxa FROM vwTaxaFormaPagamento WHERE idFormaPagamento "
                                   "= :f AND idLoja = :l "
                                   "AND qtParcelas = :q"),
                    QStringLiteral("vlTaxa"),
                    Binds{{QStringLiteral("f"), idForma},
                          {QStringLiteral("l"), Local->idLoja},
                          {QStringLiteral("q"), qtParcelas}},
                    0)
            .toDouble();
}

// Each refusal shows its message, moves the focus to the field to correct and returns without a
// modal result, so the dialog stays open with the input intact.
void TfrmAdicionaFormaPagamento::btnAdicionarClick() {
    auto recusa = [](const QString& texto, QWidget* foco, bool erro = false) {
        Local->MSG_OK(texto, erro);
        foco->setFocus();
    };
    // Has to come first: it also places the cursor on the chosen row, from which campo reads
    // everything below.
    if (!LinhaEscolhida()) return recusa(QStringLiteral("Informe a forma de pagamento!"), cmbForma);
    auto campo = [this](const char* nome) { return qryDados->FieldByName(QLatin1String(nome)); };
    PagamentoVenda p;
    p.tipoVenda = Operacao;
    p.qtParcela = iedtParcelas->Valor();
    p.valor = valorDigitado();
    p.restante = m_restante;
    p.credito = campo("idTipoForma").AsInteger() == TipoFormaCredito;
    // The query returns 0 here for methods that do not spend credit, so the amount means something
    // only together with p.credito.
    p.creditoDisponivel = campo("vlCredito").AsCurrency();
    p.exigeNSU = campo("flHabilitaNSU").AsBoolean();
    p.autorizacao = edtautorizacao->text();
    p.nsu = edtNSU->text();
    p.maquineta = TGeral::ChaveComboBox(cmbMaquineta) > 0;
    switch (VerificaPagamento(p)) {
    case RecusaPagamento::Nenhuma: break;
    case RecusaPagamento::Credito:
        return recusa(QStringLiteral("o Valor da Parcela Não Pode Ser maior que o Crédito "
                                     "Disponível!\rCrédito: ") +
                              linhavenda::Numero(p.creditoDisponivel.toDouble()),
                      fedtValor);
    case RecusaPagamento::SemParcelas:
        return recusa(QStringLiteral("Informe a quantidade de parcelas!"), iedtParcelas);
    case RecusaPagamento::LimiteParcelas:
        return recusa(QStringLiteral("O limite de parcelas é %1!!").arg(MaximoParcelas),
                      iedtParcelas);
    // A bad value and one above the remaining amount share a message and a field, so the user is
    // not told which of the two applied.
    case RecusaPagamento::Valor:
    case RecusaPagamento::AcimaDoRestante:
        return recusa(QStringLiteral("Verifique o valor informado!"), fedtValor);
    case RecusaPagamento::CentavoPorParcela:
        return recusa(QStringLiteral("O valor informado não chega a R$ 0,01 por parcela! Diminua a "
                                     "quantidade de parcelas."),
                      fedtValor);
    case RecusaPagamento::Autorizacao:
        return recusa(QStringLiteral("Informe o Código de Autorização!"), edtautorizacao);
    case RecusaPagamento::NSU: return recusa(QStringLiteral("Informe o Código NSU!"), edtNSU);
    case RecusaPagamento::Maquineta:
        return recusa(QStringLiteral("Informe a maquina utilizada!"), cmbMaquineta);
    }
    // Blocks the line only when three conditions meet: the caller flagged the sale as below table
    // price, the method is financing, and the user lacks the permission. It runs before Escolhida
    // is touched, so a refused attempt leaves no partial entry.
    if (flVendaAbaixoValorTabela && campo("idFormaPagamento").AsInteger() == FormaFinanceira &&
        !PermissaoIncluirFinanceiraNaoTabelado)
        return recusa(
                QStringLiteral("A Venda Possui Produto com Valor De Venda Acrescido de Desconto "
                               "Abaixo do Preço de Tabela!\r"
                               "Venda FINANCEIRA Somente Pode Ser Utilizado o Valor de Tabela"),
                cmbForma, true);

    Escolhida = Escolha{};
    Escolhida.idFormaPagamento = campo("idFormaPagamento").AsInteger();
    Escolhida.idTipoForma = campo("idTipoForma").AsInteger();
    Escolhida.prcDesconto = campo("prcDesconto").AsFloat();
    // idVenda is null on rows that are not credit, so 0 stands for no sale. For credit it tells
    // the caller which sale's balance to use, as the method id is the same for each of them.
    Escolhida.idVendaCredito = p.credito ? campo("idVenda").AsInteger() : 0;
    Escolhida.vlCredito = p.creditoDisponivel;
    Escolhida.vencimento = dedtVencimento->date();
    Escolhida.parcelas = p.qtParcela;
    // The whole line's value, not one instalment: 300.00 in 3 is stored as 300.00 with parcelas 3.
    Escolhida.valor = p.valor;
    // The terminal list stays filled after a switch from card: only a card line has one.
    Escolhida.idMaquineta = Operacao == Cartao ? TGeral::ChaveComboBox(cmbMaquineta) : 0;
    Escolhida.autorizacao = edtautorizacao->text().trimmed();
    Escolhida.nsu = edtNSU->text().trimmed();
    // Set last, so that a caller who sees mrOk finds Escolhida complete.
    setModalResult(mrOk);
}
