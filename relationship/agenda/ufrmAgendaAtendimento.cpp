/*
 * Lists the service days of one month and the customers booked on the chosen day, and starts the
 * changes to both. MontaAgenda fills the day list from qryAgenda, and lsvAgendaDblClick copies the
 * selected day into idAgenda, idLoja and idUnidade, from which MontaAgendamentos loads the
 * bookings into qryAgendamentos. Both queries stay open behind their lists: an action first moves
 * the query to the selected row through LocalizaDia or LocalizaAgendamento, then reads its fields.
 * Writes go through stored procedures or a helper dialog, and the affected list is loaded again
 * afterwards.
 */
#include "ufrmAgendaAtendimento.h"
#include "GeraVendaAgendamento.h"
#include "core/CadastroNecessario.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/Seguranca.h"
#include "database/procedures/com/Agenda.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/NumericEdits.h"
#include "ufrmAgendarAtendimento.h"
#include "ufrmAlterarAtendimentoCliente.h"
#include "ufrmCadAgendamento.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The operation of each button of the screen.
constexpr int OpNovaData = 100000122;
constexpr int OpAlterarData = 100000244;
constexpr int OpCancelarData = 100000124;
constexpr int OpExcluirData = 100000123;
constexpr int OpExcluirAtendimento = 100000137;
constexpr int OpGerarVenda = 100000138;

// These two names serve both for FieldByName and for Locate, so they must stay equal to the key
// columns selected in MontaAgenda and MontaAgendamentos.
const QString idAgendaAtendimento = u"idAgendaAtendimento"_s;
const QString idAgendamento = u"idAgendamento"_s;

// An invalid or null date gives an empty string here, so such a cell stays blank.
QString Formata(const QDateTime& d) { return d.toString(u"dd/MM/yyyy hh:mm"_s); }
// The locale is fixed instead of taken from the workstation, so 1234.5 reads "1.234,50"
// everywhere. The value passes through a double and is meant for display, not for further
// arithmetic.
QString Numero(const Currency& v) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2);
}

// Statuses other than running and cancelled fall through to black, including one added to the
// enumeration later.
QColor CorStatus(agenda::Status s) {
    if (s == agenda::EmAndamento) return QColor(0, 128, 128);
    if (s == agenda::Cancelado) return QColor(128, 0, 0);
    return Qt::black;
}

// Returns the row key stored under Qt::UserRole in column 0, or 0 when the list has no current
// item. Callers test for a key above 0, so 0 must never be a real row's key.
int ChaveItem(const QTreeWidget* l) {
    const QTreeWidgetItem* i = l->currentItem();
    return i ? i->data(0, Qt::UserRole).toInt() : 0;
}

} // namespace

TfrmAgendaAtendimento::TfrmAgendaAtendimento(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmAgendaAtendimento"_s);
    setWindowTitle(u"Agenda de Atendimentos"_s);
    // qry is the scratch query, reused by the three combo loaders and by the booking check in
    // btnRemoverClick, so nothing may rely on its contents between calls. The other two keep the
    // rows behind the lists and need queries of their own.
    qry = new db::Query(DM->ADOConnection1, this);
    qryAgenda = new db::Query(DM->ADOConnection1, this);
    qryAgendamentos = new db::Query(DM->ADOConnection1, this);

    PGC = new QTabWidget(this);
    PGC->setObjectName(u"PGC"_s);
    tbsAgenda = new QWidget(PGC);
    tbsAgenda->setObjectName(u"tbsAgenda"_s);
    tbsMarcacoes = new QWidget(PGC);
    tbsMarcacoes->setObjectName(u"tbsMarcacoes"_s);
    // The order of these two calls matters: the currentChanged handler below recognises the
    // bookings tab by its index, 1.
    PGC->addTab(tbsAgenda, u"Agenda"_s);
    PGC->addTab(tbsMarcacoes, u"Marcações"_s);

    // MontaAgenda and btnLocalizarClick put "01/" before this text and parse the result as
    // dd/MM/yyyy, so the field has to yield month, slash and four-digit year.
    medtCompetencia =
            NovoEditMascara(tbsAgenda, "medtCompetencia", u"Competência"_s, u"!99/9999;1;_"_s);
    chkSomenteAtivos = NovaCaixa(tbsAgenda, "chkSomenteAtivos", u"Somente Ativos"_s);
    // Set before the first load, because MontaAgenda reads the box while filling the list.
    // Changing the box or the regional combo has no handler here; the new choice counts from the
    // next load.
    chkSomenteAtivos->setChecked(true);
    cmbLoja = NovoCombo(tbsAgenda, "cmbLoja", u"Loja"_s);
    cmbUnidade = NovoCombo(tbsAgenda, "cmbUnidade", u"Unidade"_s);
    cbbRegional = NovoCombo(tbsAgenda, "cbbRegional", u"Regional(Zorvi)"_s);
    btnLocalizar = NovoBotaoAcao(tbsAgenda, "btnLocalizar", u"Localizar"_s);
    lsvAgenda = NovaLista(tbsAgenda, "lsvAgenda",
                          {u"Status Agenda"_s, u"Data"_s, u"Loja"_s, u"Unidade"_s, u"Meta"_s,
                           u"Resultado"_s, u"Observação"_s});
    btnIncluir = NovoBotaoAcao(tbsAgenda, "btnIncluir", u"Nova Data"_s);
    btnAlterar = NovoBotaoAcao(tbsAgenda, "btnAlterar", u"Alterar Data"_s);
    btnCancelar = NovoBotaoAcao(tbsAgenda, "btnCancelar", u"Cancelar Data"_s);
    btnRemover = NovoBotaoAcao(tbsAgenda, "btnRemover", u"Excluir Data"_s);
    auto* filtro = new QGridLayout;
    Celula(filtro, 0, 0, u"Competência:"_s, medtCompetencia);
    Celula(filtro, 0, 1, u"Loja:"_s, cmbLoja);
    Celula(filtro, 0, 2, u"Unidade:"_s, cmbUnidade);
    Celula(filtro, 0, 3, u"Regional(Zorvi):"_s, cbbRegional);
    filtro->addWidget(chkSomenteAtivos, 1, 4);
    filtro->addWidget(btnLocalizar, 1, 5);
    auto* botoesDia = new QHBoxLayout;
    botoesDia->addWidget(
            new QLabel(u"Clique duas vezes sobre a agenda para visualizar"_s, tbsAgenda));
    botoesDia->addStretch();
    for (QPushButton* b : {btnIncluir, btnAlterar, btnCancelar, btnRemover})
        botoesDia->addWidget(b);
    auto* la = new QVBoxLayout(tbsAgenda);
    la->addLayout(filtro);
    la->addWidget(lsvAgenda, 1);
    la->addLayout(botoesDia);

    edtData = NovoEditLeitura(tbsMarcacoes, "edtData", u"Data"_s);
    edtLoja = NovoEditLeitura(tbsMarcacoes, "edtLoja", u"Loja"_s);
    edtUnidade = NovoEditLeitura(tbsMarcacoes, "edtUnidade", u"Unidade"_s);
    lsvAgendamentos = NovaLista(tbsMarcacoes, "lsvAgendamentos",
                                {u"Data"_s, u"Venda"_s, u"Cód. Zorvi"_s, u"Cliente"_s, u"Contato"_s,
                                 u"Favorecido"_s, u"Endereço"_s, u"Documento"_s,
                                 u"Representante Zorvi"_s, u"Representante Ótica"_s});
    ReMarcar1 = new QAction(u"Remarcar"_s, lsvAgendamentos);
    ReMarcar1->setObjectName(u"ReMarcar1"_s);
    // With this policy Qt builds the right-click menu from the actions added to the widget; under
    // the default policy, adding ReMarcar1 would not make it appear.
    lsvAgendamentos->setContextMenuPolicy(Qt::ActionsContextMenu);
    lsvAgendamentos->addAction(ReMarcar1);
    btnMarcar = NovoBotaoAcao(tbsMarcacoes, "btnMarcar", u"Marcar Atendimento"_s);
    btnEditar = NovoBotaoAcao(tbsMarcacoes, "btnEditar", u"Editar Atendimento"_s);
    btnDesmarcar = NovoBotaoAcao(tbsMarcacoes, "btnDesmarcar", u"Excluir Atendimento"_s);
    btnGerarVenda = NovoBotaoAcao(tbsMarcacoes, "btnGerarVenda", u"Gerar Venda"_s);
    auto* dia = new QGridLayout;
    Celula(dia, 0, 0, u"Data:"_s, edtData);
    Celula(dia, 0, 1, u"Loja:"_s, edtLoja);
    Celula(dia, 0, 2, u"Unidade:"_s, edtUnidade);
    auto* botoesMarcacao = new QHBoxLayout;
    botoesMarcacao->addStretch();
    for (QPushButton* b : {btnMarcar, btnEditar, btnDesmarcar, btnGerarVenda})
        botoesMarcacao->addWidget(b);
    auto* lm = new QVBoxLayout(tbsMarcacoes);
    lm->addLayout(dia);
    lm->addWidget(lsvAgendamentos, 1);
    lm->addLayout(botoesMarcacao);
    auto* l = new QVBoxLayout(this);
    l->addWidget(PGC);

    // The units are rebuilt before the search so that a unit of the previously chosen store cannot
    // stay on as a filter. QComboBox::activated reports a user's choice and not a change made by
    // code, so filling the combos does not start a search.
    Liga(cmbLoja, &QComboBox::activated, [this] {
        MontaUnidade();
        MontaAgenda();
    });
    Liga(cmbUnidade, &QComboBox::activated, &TfrmAgendaAtendimento::MontaAgenda);
    Liga(btnLocalizar, &QPushButton::clicked, &TfrmAgendaAtendimento::btnLocalizarClick);
    Liga(lsvAgenda, &QTreeWidget::itemDoubleClicked, &TfrmAgendaAtendimento::lsvAgendaDblClick);
    // The "Marcações" tab always shows the day selected on "Agenda".
    Liga(PGC, &QTabWidget::currentChanged, [this](int i) {
        // Reloads when no day is open or when the selection has moved. With day 12 open and day 15
        // selected, the keys differ and day 15 is opened; with 12 still selected, the bookings
        // already shown are kept. lsvAgendaDblClick sets idAgenda before it switches tabs, so the
        // signal raised by that switch finds equal keys and does not load a second time.
        if (i == 1 && (idAgenda == 0 || ChaveItem(lsvAgenda) != idAgenda)) lsvAgendaDblClick();
    });
    Liga(btnIncluir, &QPushButton::clicked, &TfrmAgendaAtendimento::btnIncluirClick);
    Liga(btnAlterar, &QPushButton::clicked, &TfrmAgendaAtendimento::btnAlterarClick);
    Liga(btnCancelar, &QPushButton::clicked, &TfrmAgendaAtendimento::btnCancelarClick);
    Liga(btnRemover, &QPushButton::clicked, &TfrmAgendaAtendimento::btnRemoverClick);
    Liga(btnMarcar, &QPushButton::clicked, &TfrmAgendaAtendimento::btnMarcarClick);
    Liga(btnEditar, &QPushButton::clicked, &TfrmAgendaAtendimento::btnEditarClick);
    Liga(btnDesmarcar, &QPushButton::clicked, &TfrmAgendaAtendimento::btnDesmarcarClick);
    Liga(ReMarcar1, &QAction::triggered, &TfrmAgendaAtendimento::ReMarcar1Click);
    Liga(btnGerarVenda, &QPushButton::clicked, &TfrmAgendaAtendimento::btnGerarVendaClick);
    Liga(&Seguranca::Aviso(), &Seguranca::AvisoPermissoes::alteradas,
         &TfrmAgendaAtendimento::AplicaPermissoes);
    resize(960, 560);
}

// The order is fixed by what each step reads: the units depend on the store chosen in cmbLoja, and
// MontaAgenda reads the month and the three combos, so it must come after them.
void TfrmAgendaAtendimento::FormShow() {
    TfrmSimples::FormShow();
    medtCompetencia->setText(Local->dtServidor.toString(u"MM/yyyy"_s));
    MontaLoja();
    MontaUnidade();
    MontaRegional();
    MontaAgenda();
    AplicaPermissoes();
    PGC->setCurrentWidget(tbsAgenda);
}

// Runs at each showing and again on the permission notice connected in the constructor, so it sets
// both states, enabled and disabled, and a withdrawn operation closes its button too.
void TfrmAgendaAtendimento::AplicaPermissoes() {
    const auto permite = [](int codigo) { return Local->PossuiOperacao(codigo); };
    btnIncluir->setEnabled(permite(OpNovaData));
    btnAlterar->setEnabled(permite(OpAlterarData));
    btnCancelar->setEnabled(permite(OpCancelarData));
    btnRemover->setEnabled(permite(OpExcluirData));
    btnDesmarcar->setEnabled(permite(OpExcluirAtendimento));
    btnGerarVenda->setEnabled(permite(OpGerarVenda));
}

// Offers the stores linked to the user in segUsuarioLoja. MontaAgenda also takes its list of
// permitted stores from this combo, so widening this query widens the days the user sees.
void TfrmAgendaAtendimento::MontaLoja() {
    MontaComboSQL(qry,
                  u"SELECT L.idLoja, L.nmLoja FROM vwLoja L INNER JOIN segUsuarioLoja S ON "
                  u"S.idLoja = L.idLoja "
                  u"WHERE S.idPessoa = :u ORDER BY L.nmLoja"_s,
                  u"- TODAS A LOJAS -"_s, u"idLoja"_s, u"nmLoja"_s, cmbLoja, 0,
                  {{u"u"_s, Local->idUsuario}});
}

// With "all stores" chosen the key is 0, and the query then asks for units whose idLoja is 0. The
// combo goes back to its first entry, key 0, which MontaAgenda takes as no unit filter.
void TfrmAgendaAtendimento::MontaUnidade() {
    MontaComboSQL(
            qry,
            u"SELECT idUnidade, nmUnidade FROM tbgUnidade WHERE idLoja = :l ORDER BY nmUnidade"_s,
            u"- TODAS AS UNIDADES -"_s, u"idUnidade"_s, u"nmUnidade"_s, cmbUnidade, 0,
            {{u"l"_s, TGeral::ChaveComboBox(cmbLoja)}});
}

void TfrmAgendaAtendimento::MontaRegional() {
    MontaComboSQL(
            qry,
            u"SELECT idRegional, nmRegional FROM dbCorporativo.tbgRegional ORDER BY nmRegional"_s,
            u"- TODAS AS REGIONAIS -"_s, u"idRegional"_s, u"nmRegional"_s, cbbRegional);
}

void TfrmAgendaAtendimento::MontaAgenda() {
    // The competence is read once, as a month, and bound: its text never
    // reaches the statement.
    const QDate mes =
            QDate::fromString(u"01/"_s + ui::maskText(medtCompetencia).trimmed(), u"dd/MM/yyyy"_s);
    // Entry 0 is the "all" line, so the loop starts at 1. For a user with stores 3 and 7, "all"
    // gives the list 3, 7, while choosing store 7 replaces it by 7 alone; the search therefore
    // stays within the user's stores either way.
    QList<int> lojas;
    for (int i = 1; i < cmbLoja->count(); ++i) lojas << cmbLoja->itemData(i).toInt();
    if (TGeral::ChaveComboBox(cmbLoja) > 0) lojas = {TGeral::ChaveComboBox(cmbLoja)};
    // vlResultado adds up the unit's sales over the whole month, not those of the day in the row:
    // two days of the same unit in one month show the same result. COALESCE turns a month without
    // sales into 0. The LEFT JOIN keeps units that have no branch in tbgFilial, as long as no
    // regional is chosen.
    QString sql = u"SELECT A.idAgendaAtendimento, A.dtAgendamento, L.idLoja, L.nmLoja, "
                  u"U.idUnidade, U.nmUnidade, A.flCancelado, "
                  u"A.dsObservacao, A.vlMeta, COALESCE((SELECT SUM(V.vlTotaProdutos - "
                  u"V.vlDesconto) FROM vwDetalhamentoVenda V "
                  u"WHERE V.idUnidade = A.idUnidade AND V.dtVenda >= :ini AND V.dtVenda < :fim), "
                  u"0) AS vlResultado "
                  u"FROM tbgAgendaAtendimento A INNER JOIN tbgLoja L ON L.idLoja = A.idLoja "
                  u"INNER JOIN tbgUnidade U ON U.idUnidade = A.idUnidade "
                  u"LEFT JOIN dbCorporativo.tbgFilial F ON F.idFilial = U.idFilial "
                  u"WHERE A.cdCompetencia = :comp AND A.idLoja IN "_s +
                  db::Dialect::inList(lojas);
    // A key of 0 means no choice, and the condition is then left out. The regional condition below
    // also drops units without a branch, since their F.idRegional is null and matches no value.
    if (TGeral::ChaveComboBox(cmbUnidade) > 0) sql += u" AND A.idUnidade = :unidade"_s;
    if (TGeral::ChaveComboBox(cbbRegional) > 0) sql += u" AND F.idRegional = :regional"_s;
    qryAgenda->Close();
    qryAgenda->Parameters.Clear();
    qryAgenda->SQL.setText(sql + u" ORDER BY A.dtAgendamento DESC, A.idAgendaAtendimento DESC"_s);
    qryAgenda->ParamByName(u"comp"_s).Value = agenda::Competencia(mes);
    // The month is a half-open interval: for 03/2024 it runs from 01/03/2024 00:00 up to, but not
    // including, 01/04/2024 00:00. Sales late on the last day are counted and the length of the
    // month does not matter.
    qryAgenda->ParamByName(u"ini"_s).Value = mes.startOfDay();
    qryAgenda->ParamByName(u"fim"_s).Value = mes.addMonths(1).startOfDay();
    // The optional parameters are bound under the same condition that put them in the text. A new
    // optional filter needs both halves: the clause above and its binding here.
    if (sql.contains(u":unidade"_s))
        qryAgenda->ParamByName(u"unidade"_s).Value = TGeral::ChaveComboBox(cmbUnidade);
    if (sql.contains(u":regional"_s))
        qryAgenda->ParamByName(u"regional"_s).Value = TGeral::ChaveComboBox(cbbRegional);
    Local->AbreConexao(*qryAgenda);

    // The date comes from the server, so a workstation with a wrong clock does not change the
    // status of a day. It is read once, which gives the whole list the same reference date.
    const QDate hoje = Local->DataServidor().date();
    lsvAgenda->clear();
    for (qryAgenda->First(); !qryAgenda->Eof(); qryAgenda->Next()) {
        const auto campo = [this](const QString& c) { return qryAgenda->FieldByName(c); };
        const QDateTime data = campo(u"dtAgendamento"_s).AsDateTime();
        const agenda::Status s =
                agenda::StatusDia(campo(u"flCancelado"_s).AsBoolean(), data.date(), hoje);
        // The status is worked out here and not in the statement, so skipped days are still rows
        // of qryAgenda. The query can hold more rows than the list, and a list position must not
        // be used as a row number.
        if (chkSomenteAtivos->isChecked() && s != agenda::Agendado && s != agenda::EmAndamento)
            continue;
        auto* item = new QTreeWidgetItem(lsvAgenda);
        // The key kept here ties the item to its row: ChaveItem reads it back and LocalizaDia
        // looks it up in qryAgenda.
        item->setData(0, Qt::UserRole, campo(idAgendaAtendimento).AsInteger());
        item->setData(0, Qt::UserRole + 1, int(s));
        const Currency meta = campo(u"vlMeta"_s).AsCurrency();
        item->setText(0, agenda::NomeStatus(s).trimmed());
        item->setText(1, Formata(data));
        item->setText(2, campo(u"nmLoja"_s).AsString().trimmed());
        item->setText(3, campo(u"nmUnidade"_s).AsString().trimmed());
        // A day without a goal shows an empty cell, which sets it apart from a day whose goal is 0
        // and shows "0,00".
        item->setText(4, campo(u"vlMeta"_s).IsNull() ? QString() : Numero(meta));
        item->setText(5, Numero(campo(u"vlResultado"_s).AsCurrency()));
        item->setText(6, campo(u"dsObservacao"_s).AsString().trimmed());
        for (int c = 0; c < lsvAgenda->columnCount(); ++c) item->setForeground(c, CorStatus(s));
    }
}

void TfrmAgendaAtendimento::btnLocalizarClick() {
    // Makes the same parse as MontaAgenda before any search starts. "13/2024" becomes
    // "01/13/2024", which is no date, so the user is sent back to the field and the list stays as
    // it was.
    if (!QDate::fromString(u"01/"_s + ui::maskText(medtCompetencia).trimmed(), u"dd/MM/yyyy"_s)
                 .isValid()) {
        RecusaCampo(u"A Competência Informada é Inválida!"_s, medtCompetencia, true);
        return;
    }
    MontaAgenda();
}

// Besides answering, this moves qryAgenda to the selected day, and callers read its fields
// straight afterwards. It must run again after anything that reloads or moves the query.
bool TfrmAgendaAtendimento::LocalizaDia() {
    const int chave = ChaveItem(lsvAgenda);
    return chave > 0 && qryAgenda->Locate(idAgendaAtendimento, chave);
}

// The same contract for bookings: on true, qryAgendamentos stands on the selected row and its
// fields may be read.
bool TfrmAgendaAtendimento::LocalizaAgendamento() {
    const int chave = ChaveItem(lsvAgendamentos);
    return chave > 0 && qryAgendamentos->Locate(idAgendamento, chave);
}

// Opens the selected day, whether reached by a double click or by changing to the bookings tab.
void TfrmAgendaAtendimento::lsvAgendaDblClick() {
    if (!LocalizaDia()) {
        // Forgetting the day makes the next change to the bookings tab try again, and makes
        // btnMarcarClick refuse. The user is taken back to the day list, since the failed attempt
        // may have started from the other tab.
        idAgenda = 0;
        Local->MSG_OK(u"Nenhum registro selecionado!"_s);
        PGC->setCurrentWidget(tbsAgenda);
        return;
    }
    // The day is fixed in members because MontaAgendamentos and the booking buttons keep using it
    // while the selection in the other list may change.
    idAgenda = qryAgenda->FieldByName(idAgendaAtendimento).AsInteger();
    idLoja = qryAgenda->FieldByName(u"idLoja"_s).AsInteger();
    idUnidade = qryAgenda->FieldByName(u"idUnidade"_s).AsInteger();
    edtData->setText(
            qryAgenda->FieldByName(u"dtAgendamento"_s).AsDateTime().toString(u"dd/MM/yyyy"_s));
    edtLoja->setText(qryAgenda->FieldByName(u"nmLoja"_s).AsString().trimmed());
    edtUnidade->setText(qryAgenda->FieldByName(u"nmUnidade"_s).AsString().trimmed());
    // idAgenda has to be set by now, because this switch fires currentChanged. The bookings are
    // then loaded once, by the call below.
    PGC->setCurrentWidget(tbsMarcacoes);
    MontaAgendamentos();
}

void TfrmAgendaAtendimento::MontaAgendamentos() {
    qryAgendamentos->Close();
    qryAgendamentos->Parameters.Clear();
    // Values typed on the booking come first, and the customer of its sale fills the gaps: with
    // A.nmPessoa null, P.nmPessoa is shown. vwPessoa is reached through the sale, so a booking
    // without one has just its own data. Endereco is null without a street on the booking; with no
    // house number on either side it reads like "Rua A,  - Centro". The row is also handed to
    // GeraVendaAgendamento, so look there before dropping a column the list does not show.
    qryAgendamentos->SQL.setText(
            u"SELECT A.idAgendamento, A.dtRegistro, A.idVenda, P.idPessoa, V.cdVenda, G.idUnidade, "
            u"A.cdContratoZorvi, A.nmFavorecido, "
            u"CASE WHEN E.idLogradouro IS NULL THEN NULL ELSE E.nmLogradouro || ', ' || "
            u"COALESCE(A.nnEndereco, P.nnEndereco, '') || "
            u"' - ' || E.nmBairro || ', ' || E.nmCidade || ' - ' || E.sgEstado END AS Endereco, "
            u"COALESCE(U.nmUsuario, :semOtica) AS nmRepresentanteOtica, COALESCE(F.nmFuncionario, "
            u":semZorvi) AS nmRepresentanteZorvi, "
            u"COALESCE(formatarCPF(A.cdCPF), P.cdCPFCNPJ) AS CPF, COALESCE(A.nmPessoa, P.nmPessoa) "
            u"AS nmPessoa, "
            u"COALESCE(A.cdRG, P.cdRG) AS cdRG, COALESCE(A.cdCPF, P.cdCPFCNPJ) AS cdCPF, "
            u"COALESCE(A.dtNascimento, P.dtNascimento) AS dtNascimento, COALESCE(A.flMasculino, "
            u"P.flMasculino) AS flMasculino, "
            u"COALESCE(A.dsApelido, P.dsApelido) AS dsApelido, COALESCE(A.cdTelefoneC1, "
            u"P.cdTelefoneC1) AS cdTelefoneC1, "
            u"COALESCE(A.cdTelefoneC2, P.cdTelefoneC2) AS cdTelefoneC2, COALESCE(A.cdTelefoneFixo, "
            u"P.cdTelefoneFixo) AS cdTelefoneFixo, "
            u"COALESCE(A.dsEmail, P.dsEmail) AS dsEmail, COALESCE(A.idLogradouro, P.idLogradouro) "
            u"AS idLogradouro, "
            u"COALESCE(A.nnEndereco, P.nnEndereco) AS nnEndereco, COALESCE(A.dsComplemento, "
            u"P.dsComplemento) AS dsComplemento "
            u"FROM comAgendamento A INNER JOIN tbgAgendaAtendimento G ON G.idAgendaAtendimento = "
            u"A.idAgenda "
            u"LEFT JOIN vwUsuario U ON U.idUsuario = A.idUsuario LEFT JOIN tbgVenda V ON V.idVenda "
            u"= A.idVenda "
            u"LEFT JOIN vwPessoa P ON P.idPessoa = V.idPessoa LEFT JOIN vwEndereco E ON "
            u"E.idLogradouro = A.idLogradouro "
            u"LEFT JOIN dbFolha.folFuncionario F ON F.idFuncionario = A.idRepresentanteZorvi "
            u"WHERE A.idAgenda = :a ORDER BY A.dtRegistro, A.idAgendamento"_s);
    qryAgendamentos->ParamByName(u"a"_s).Value = idAgenda;
    qryAgendamentos->ParamByName(u"semOtica"_s).Value = u"REPRESENTANTE ÓTICA NÃO DEFINIDO"_s;
    qryAgendamentos->ParamByName(u"semZorvi"_s).Value = u"REPRESENTANTE ZORVI NÃO DEFINIDO"_s;
    Local->AbreConexao(*qryAgendamentos);
    lsvAgendamentos->clear();
    for (qryAgendamentos->First(); !qryAgendamentos->Eof(); qryAgendamentos->Next()) {
        // The name is wrapped as QLatin1String, so the column names passed here must stay within
        // Latin-1.
        const auto texto = [this](const char* c) {
            return qryAgendamentos->FieldByName(QLatin1String(c)).AsString().trimmed();
        };
        auto* item = new QTreeWidgetItem(lsvAgendamentos);
        item->setData(0, Qt::UserRole, qryAgendamentos->FieldByName(idAgendamento).AsInteger());
        // The order must match the headings given to lsvAgendamentos in the constructor, and
        // position 1 must stay the sale code, because the colouring below tests it.
        const QStringList colunas{
                Formata(qryAgendamentos->FieldByName(u"dtRegistro"_s).AsDateTime()),
                texto("cdVenda"),
                texto("cdContratoZorvi"),
                texto("nmPessoa"),
                texto("cdTelefoneC1") + u" | "_s + texto("cdTelefoneC2") + u" | "_s +
                        texto("cdTelefoneFixo"),
                texto("nmFavorecido"),
                texto("Endereco"),
                texto("CPF"),
                texto("nmRepresentanteZorvi"),
                texto("nmRepresentanteOtica")};
        // A booking with a sale code is written in dark green across its row, one without a sale
        // in black.
        for (int c = 0; c < colunas.size(); ++c) {
            item->setText(c, colunas[c]);
            item->setForeground(c,
                                colunas[1].isEmpty() ? QColor(Qt::black) : QColor(Qt::darkGreen));
        }
    }
}

// Shared by the new and the altered day. prepara fills the dialog before it is shown, and dia is
// the key of the day to change, or 0 for a new one. A procedure passed here must accept the whole
// parameter set below.
void TfrmAgendaAtendimento::ExecutaDia(const QString& procedimento,
                                       const std::function<void(TfrmAgendarAtendimento*)>& prepara,
                                       int dia) {
    TfrmAgendarAtendimento f(this);
    // Must come before ShowModal: the dialog's FormShow uses idLoja and idUnidade to preselect its
    // combos and keeps a date that is already filled in.
    prepara(&f);
    if (Local->ShowModal(f) == mrOk) {
        db::StoredProc sp(DM->ADOConnection1, procedimento);
        // A new day sends a null key and, through the direction set below, leaves the parameter
        // open for the procedure to return one. For a change, say day 12, the key goes in as 12
        // and the direction is left alone.
        sp.ParamByName(u"@idAgendaAtendimento"_s).Value = dia > 0 ? QVariant(dia) : QVariant();
        if (dia == 0)
            sp.ParamByName(u"@idAgendaAtendimento"_s).Direction = db::ParamDirection::InputOutput;
        // These reads rely on the dialog's own checks: btnGravarClick returns mrOk only with a
        // valid date and a chosen unit.
        sp.ParamByName(u"@dtAgendamento"_s).Value = f.Data().startOfDay();
        sp.ParamByName(u"@idLoja"_s).Value = f.Loja();
        sp.ParamByName(u"@idUnidade"_s).Value = f.Unidade();
        sp.ParamByName(u"@dsObservacao"_s).Value = TGeral::RetornaNulo(f.Observacao());
        sp.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
        sp.ParamByName(u"@vlMeta"_s).Value = TGeral::RetornaNulo(f.Meta());
        try {
            sp.ExecProc();
        } catch (const db::Recusa&) {
            // A refusal by the database may mean the list is out of date, so it is reloaded before
            // the refusal goes on to the caller. Other exceptions leave without this reload.
            MontaAgenda();
            throw;
        }
    }
    // Also reached when the dialog is cancelled. The reload rebuilds the list items, so the
    // earlier selection is gone afterwards.
    MontaAgenda();
}

void TfrmAgendaAtendimento::btnIncluirClick() {
    // Said before the day's dialog offers an empty unit list.
    if (!TfrmAgendarAtendimento::HaPostoNasLojas(Local->idUsuario)) {
        cadastros::OfereceCadastro(u"Nenhuma das suas lojas tem posto de atendimento cadastrado: "
                                   u"um dia da agenda é de um posto "
                                   "(unidade) de uma loja."_s,
                                   TfrmAgendarAtendimento::CadastroPostos,
                                   cadastros::Abertura::Janela);
        return;
    }
    // Nothing to prepare: the dialog starts with its own defaults, and the 0 marks the day as new.
    ExecutaDia(
            u"SPItbgAgendaAtendimento2"_s, [](TfrmAgendarAtendimento*) {}, 0);
}

void TfrmAgendaAtendimento::btnAlterarClick() {
    if (!LocalizaDia()) {
        RecusaCampo(u"Selecione a Data pra Alterar!"_s, lsvAgenda, true);
        return;
    }
    // Reads the flag as of the last load of the list, not a fresh one from the database.
    if (qryAgenda->FieldByName(u"flCancelado"_s).AsBoolean()) {
        Local->MSG_OK(u"Agendamento já cancelado, Impossivel Alterar!"_s, true);
        return;
    }
    // Copied before the dialog opens, so the key sent to the procedure does not depend on where
    // qryAgenda stands by then.
    const int dia = qryAgenda->FieldByName(idAgendaAtendimento).AsInteger();
    ExecutaDia(
            u"SPUtbgAgendaAtendimento2"_s,
            [this](TfrmAgendarAtendimento* f) {
                // Runs inside ExecutaDia before the dialog is shown, while qryAgenda still stands
                // on the row found by LocalizaDia.
                f->idLoja = qryAgenda->FieldByName(u"idLoja"_s).AsInteger();
                f->idUnidade = qryAgenda->FieldByName(u"idUnidade"_s).AsInteger();
                f->dtInicio->setText(qryAgenda->FieldByName(u"dtAgendamento"_s)
                                             .AsDateTime()
                                             .toString(u"dd/MM/yyyy"_s));
                f->edtMeta->setValor(qryAgenda->FieldByName(u"vlMeta"_s).AsCurrency().toDouble());
                f->edtObservacao->setPlainText(
                        qryAgenda->FieldByName(u"dsObservacao"_s).AsString().trimmed());
                // A day keeps its store and unit when altered. The disabled combos still hold
                // their keys, so Loja() and Unidade() send the unchanged values to the procedure.
                f->cmbLoja->setEnabled(false);
                f->cmbUnidade->setEnabled(false);
            },
            dia);
}

void TfrmAgendaAtendimento::btnCancelarClick() {
    if (!LocalizaDia()) {
        Local->MSG_OK(u"Selecione a agenda que Deseja Cancelar!"_s);
        return;
    }
    // Worked out again with the server date of this moment rather than taken from the list, which
    // may have been filled the day before.
    const agenda::Status s =
            agenda::StatusDia(qryAgenda->FieldByName(u"flCancelado"_s).AsBoolean(),
                              qryAgenda->FieldByName(u"dtAgendamento"_s).AsDateTime().date(),
                              Local->DataServidor().date());
    if (!agenda::PermiteCancelar(s)) {
        Local->MSG_OK(u"Não é possível cancelar o agendamento selecionado!"_s);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Deseja cancelar o agendamento selecionado ?"_s) != mrYes) return;
    db::StoredProc sp(DM->ADOConnection1, u"SPUtbgAgendaAtendimento_Cancelado"_s);
    sp.ParamByName(u"@idAgendaAtendimento"_s).Value =
            qryAgenda->FieldByName(idAgendaAtendimento).AsInteger();
    sp.ParamByName(u"@flCancelado"_s).Value = true;
    sp.ExecProc();
    MontaAgenda();
}

void TfrmAgendaAtendimento::btnRemoverClick() {
    if (!LocalizaDia()) {
        Local->MSG_OK(u"Nenhum registro selecionado!"_s, true);
        return;
    }
    // Kept in a local because it is needed for the check, and again for the deletion after the
    // user has answered the question.
    const int dia = qryAgenda->FieldByName(idAgendaAtendimento).AsInteger();
    // A day with bookings is not removed: the user is told whose they are.
    qry->Close();
    qry->Parameters.Clear();
    qry->SQL.setText(
            u"SELECT COALESCE(nmPessoa, '') AS nmPessoa FROM comAgendamento WHERE idAgenda = :a ORDER BY dtRegistro, idAgendamento"_s);
    qry->ParamByName(u"a"_s).Value = dia;
    Local->AbreConexao(*qry);
    // One entry per booking, even when the name is blank, so the test for an empty list really
    // asks whether the day has bookings.
    QStringList nomes;
    for (qry->First(); !qry->Eof(); qry->Next())
        nomes << qry->FieldByName(u"nmPessoa"_s).AsString().trimmed();
    qry->Close();
    if (!nomes.isEmpty()) {
        Local->MSG_OK(u"A data selecionada possui agendamentos e não pode ser removida:\r\r"_s +
                              nomes.join(u"\r"_s),
                      true);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Tem certeza que deseja remover o registro selecionado ?"_s) != mrYes)
        return;
    db::StoredProc sp(DM->ADOConnection1, u"SPDtbgAgendaAtendimento"_s);
    sp.ParamByName(u"@idAgendaAtendimento"_s).Value = dia;
    sp.ExecProc();
    // The reload comes before the acceptance check, so the list is up to date even when the check
    // ends in the message that the day is gone.
    MontaAgenda();
    // A day another workstation removed meanwhile is not reported as removed here.
    sp.ExigeAceite(u"A data selecionada não existe mais!"_s);
    Local->MSG_OK(u"Agendamento removido com sucesso!"_s);
}

// An id of 0 opens the dialog for a new booking, another value for an existing one. The list is
// reloaded after mrOk alone, so a cancelled dialog keeps the selection.
void TfrmAgendaAtendimento::AbreAgendamento(int id, const QString& local) {
    TfrmCadAgendamento f(this);
    f.idAgenda = idAgenda;
    f.idAgendamento = id;
    if (!local.isEmpty()) f.edtLocal->setText(local);
    if (Local->ShowModal(f) == mrOk) MontaAgendamentos();
}

void TfrmAgendaAtendimento::btnMarcarClick() {
    // The day's state and the clock are asked now: a screen left open since
    // yesterday books nothing on a day that is over or was cancelled since.
    const QVariant cancelado = Local->Volte(
            u"SELECT flCancelado FROM tbgAgendaAtendimento WHERE idAgendaAtendimento = :a"_s,
            u"flCancelado"_s, {{u"a"_s, idAgenda}});
    // The date is read back from the text lsvAgendaDblClick wrote, so both places must keep the
    // format dd/MM/yyyy.
    const QDate dia = QDate::fromString(edtData->text(), u"dd/MM/yyyy"_s);
    // A null flag covers a day deleted since it was opened, as no row is found for it.
    // PermiteMarcar receives the server's date and time, not the workstation's.
    if (idAgenda == 0 || cancelado.isNull() ||
        !agenda::PermiteMarcar(cancelado.toInt() != 0, dia, Local->DataServidor())) {
        Local->MSG_OK(u"Não é possível marcar nesta data!"_s);
        return;
    }
    AbreAgendamento(0, edtLoja->text() + u" | "_s + edtUnidade->text());
}

void TfrmAgendaAtendimento::btnEditarClick() {
    if (!LocalizaAgendamento()) {
        RecusaCampo(u"Nenhum registro selecionado!"_s, lsvAgendamentos, true);
        return;
    }
    // A booking with a sale is closed to editing; btnDesmarcarClick applies the same test before
    // deleting.
    if (!qryAgendamentos->FieldByName(u"idVenda"_s).IsNull()) {
        Local->MSG_OK(u"Registro selecionado Já foi Gerado Venda!"_s, true);
        return;
    }
    AbreAgendamento(qryAgendamentos->FieldByName(idAgendamento).AsInteger(), QString());
}

void TfrmAgendaAtendimento::btnDesmarcarClick() {
    if (!LocalizaAgendamento()) {
        Local->MSG_OK(u"Nenhum registro selecionado!"_s, true);
        return;
    }
    if (!qryAgendamentos->FieldByName(u"idVenda"_s).IsNull()) {
        Local->MSG_OK(u"Registro selecionado Já foi Gerado Venda!"_s, true);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Tem certeza que deseja remover o registro selecionado?"_s) != mrYes)
        return;
    db::StoredProc sp(DM->ADOConnection1, u"SPDcomAgendamento"_s);
    sp.ParamByName(u"@idAgendamento"_s).Value =
            qryAgendamentos->FieldByName(idAgendamento).AsInteger();
    sp.ExecProc();
    // The procedure's own result decides: on success the list is reloaded without the booking,
    // otherwise the user is told and the list stays untouched.
    if (sp.Sucesso())
        MontaAgendamentos();
    else
        Local->MSG_OK(u"Não foi possível remover o agendamento selecionado!"_s);
}

void TfrmAgendaAtendimento::ReMarcar1Click() {
    if (!LocalizaAgendamento()) {
        RecusaCampo(u"Selecione o Cliente que Deseja Remarcar"_s, lsvAgendamentos, true);
        return;
    }
    if (!qryAgendamentos->FieldByName(u"cdVenda"_s).IsNull()) {
        Local->MSG_OK(u"Agendamento Já Foi Gerado Venda, Impossível Remarcar"_s, true);
        return;
    }
    TfrmAlterarAtendimentoCliente f(this);
    // The unit comes from the booking's day, through the join with tbgAgendaAtendimento, and has
    // to be set before the dialog is shown.
    f.idUnidade = qryAgendamentos->FieldByName(u"idUnidade"_s).AsInteger();
    if (Local->ShowModal(f) != mrOk) return;
    db::StoredProc sp(DM->ADOConnection1, u"SPUcomAgendamento_idAgenda"_s);
    sp.ParamByName(u"@idAgendamento"_s).Value =
            qryAgendamentos->FieldByName(idAgendamento).AsInteger();
    sp.ParamByName(u"@idAgenda"_s).Value = f.idAgenda();
    sp.ExecProc();
    // The list is filtered by idAgenda, so a booking moved to another day disappears from it here.
    MontaAgendamentos();
}

void TfrmAgendaAtendimento::btnGerarVendaClick() {
    if (!LocalizaAgendamento()) {
        RecusaCampo(u"Selecione um Agendamento Para Gerar a Venda"_s, lsvAgendamentos, true);
        return;
    }
    if (!qryAgendamentos->FieldByName(u"cdVenda"_s).IsNull()) {
        RecusaCampo(u"A venda para este agendamento já foi gerada!"_s, lsvAgendamentos);
        return;
    }
    // A cancelled day turns no booking into a sale.
    const QVariant cancelado = Local->Volte(
            u"SELECT flCancelado FROM tbgAgendaAtendimento WHERE idAgendaAtendimento = :a"_s,
            u"flCancelado"_s, {{u"a"_s, idAgenda}});
    if (cancelado.toInt() != 0) {
        Local->MSG_OK(u"A data do agendamento foi cancelada: não é possível gerar a venda!"_s,
                      true);
        return;
    }
    // The bookings are reloaded on both paths, since the sale code and the row colour come from
    // the database. On failure the exception then continues to the caller, and the reload does not
    // hide it.
    try {
        GeraVendaAgendamento(this, *qryAgendamentos);
    } catch (...) {
        MontaAgendamentos();
        throw;
    }
    MontaAgendamentos();
}
