/*
 * Lets the user settle the open instalments of one sale or duplicata by a new payment plan, shows
 * that plan and saves it. CarregaAlvo loads the target into m_alvo, and each payment entry the
 * user adds goes into FormasParcelamento. MontaVisualizacao turns the entries into the instalments
 * of m_simulacao, and Grava writes exactly those, so it has to run after each change to the
 * entries. RestanteDosValores is the measure for both adding and saving: an entry may not exceed
 * it, and the agreement is saved only when it is zero.
 */
#include "ufrmAcordo.h"
#include "Campos.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "database/procedures/fin/DescontoAcordo.h"
#include "platform/db/Query.h"
#include "platform/ui/NumericEdits.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace recebiveis;

namespace {
// The edit holds a double. Rounding to cents at once (10.004 counts as 10.00) lets the later
// comparisons with zero and with the remaining amount be exact.
Currency valorAcordo(const TFloatEdt* e) {
    return Currency::fromDouble(e->Valor()).roundedToCents();
}
} // namespace

TfrmAcordo::TfrmAcordo(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAcordo"));
    setWindowTitle(QStringLiteral(" SIMULAÇÃO DE ACORDO"));
    setTag(100000049);

    // Must run before the lines below, which style and place edtVlNegociar and the other controls
    // it creates.
    QGroupBox* cliente = MontaQuadroAlvo(this, QStringLiteral("Cadastro de Acordo - Vendas"));

    dtpAcordo = NovaDataCalendario(this, "dtpAcordo");
    edtVlNegociar->setStyleSheet(QStringLiteral("color: red;"));
    fedtDesconto = CampoValor(this, "fedtDesconto", false);
    cmbFuncionario = NovoCombo(this, "cmbFuncionario", QStringLiteral("Funcionário Negocia"));
    edtObservacao = NovoEdit(this, "edtObservacao", QStringLiteral("Observação"), 250);
    cmbFormaPagamento =
            NovoCombo(this, "cmbFormaPagamento", QStringLiteral("Forma de Pagamento das Parcelas"));
    fedtVlRestante = CampoValor(this, "fedtVlRestante", true);
    fedtVlRestante->setStyleSheet(QStringLiteral("color: blue;"));
    fedtVlForma = CampoValor(this, "fedtVlForma", false);
    fedtVlAcressimo = CampoValor(this, "fedtVlAcressimo", false);
    iedtQtParcelas = new TIntegerEdt(this);
    iedtQtParcelas->setObjectName(QStringLiteral("iedtQtParcelas"));
    dtpPrimeiroVencimento = NovaDataCalendario(this, "dtpPrimeiroVencimento");
    btnIncluirParcela =
            NovoBotaoAcao(this, "btnIncluirParcela", QStringLiteral("Incluir &Parcela"));
    BitBtn1 = NovoBotaoAcao(this, "BitBtn1", QStringLiteral(" Limpar"));
    lsvVisualizacao = NovaLista(this, "lsvVisualizacao",
                                {QStringLiteral("Ref."), QStringLiteral("Vencimento"),
                                 QStringLiteral("Valor"), QStringLiteral("Forma de Pagamento")});
    QHBoxLayout* botoes = MontaBotoesAcordo(this, btnOutraContrato, btnCancela, btnGrava);

    auto* valores = new QGridLayout;
    Celula(valores, 0, 0, QStringLiteral("Dt. Acordo"), dtpAcordo);
    Celula(valores, 0, 1, QStringLiteral("Vl. Original:"), fedtOriginal);
    Celula(valores, 0, 2, QStringLiteral("Multa:"), fedtMulta);
    Celula(valores, 0, 3, QStringLiteral("Total:"), edtVlNegociar);
    Celula(valores, 0, 4, QStringLiteral("Desconto:"), fedtDesconto);
    Celula(valores, 2, 0, QStringLiteral("Funcionário Negocia"), cmbFuncionario, 2);
    Celula(valores, 2, 2, QStringLiteral("Observação (250 caracteres)"), edtObservacao, 3);
    auto* entrada = new QGridLayout;
    Celula(entrada, 0, 0, QStringLiteral("Forma de Pagamento das Parcelas:"), cmbFormaPagamento, 3);
    Celula(entrada, 0, 3, QStringLiteral("Restante:"), fedtVlRestante);
    Celula(entrada, 2, 0, QStringLiteral("Vl. da Forma:"), fedtVlForma);
    Celula(entrada, 2, 1, QStringLiteral("Vl. Acréscimo:"), fedtVlAcressimo);
    Celula(entrada, 2, 2, QStringLiteral("Qt. Parcelas:"), iedtQtParcelas);
    Celula(entrada, 2, 3, QStringLiteral("1º Vencimento:"), dtpPrimeiroVencimento);
    entrada->addWidget(btnIncluirParcela, 4, 2);
    entrada->addWidget(BitBtn1, 4, 3);
    auto* listas = new QGridLayout;
    Celula(listas, 0, 0, QStringLiteral("Parcelas em aberto:"), lsvParcelas);
    Celula(listas, 0, 1, QStringLiteral("Visualização do Acordo: "), lsvVisualizacao);
    auto* l = new QVBoxLayout(this);
    l->addWidget(cliente);
    l->addLayout(valores);
    l->addLayout(entrada);
    // The stretch of 1 gives the two lists all the extra height when the window grows.
    l->addLayout(listas, 1);
    l->addLayout(botoes);
    resize(900, 680);

    Liga(btnOutraContrato, &QPushButton::clicked, [this] { btnOutraContratoClick(); });
    // activated fires only when the user picks an item, so refilling or resetting the combo from
    // code does not run the handler.
    Liga(cmbFormaPagamento, &QComboBox::activated, [this] { cmbFormaPagamentoChange(); });
    Liga(btnIncluirParcela, &QPushButton::clicked, [this] { btnIncluirParcelaClick(); });
    Liga(BitBtn1, &QPushButton::clicked, [this] { BitBtn1Click(); });
    Liga(fedtDesconto, &TNumericEdtBase::OnChange, [this] { fedtDescontoChange(); });
    Liga(btnGrava, &QPushButton::clicked, [this] { btnGravaClick(); });
    Liga(btnCancela, &QPushButton::clicked, [this] { btnCancelaClick(); });
    // The field is read-only and takes no focus, but it still receives mouse events. The filter is
    // how its double click reaches the form.
    fedtVlRestante->installEventFilter(this);
}

bool TfrmAcordo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fedtVlRestante && event->type() == QEvent::MouseButtonDblClick)
        Evento([this] { fedtVlRestanteDblClick(); });
    // The event is passed on even after it was handled, so the base class and the field still see
    // the double click.
    return TfrmSimples::eventFilter(watched, event);
}

void TfrmAcordo::FormShow() {
    TfrmSimples::FormShow();
    // Read before the target is chosen, because Grava needs the number for the record; without it
    // the form closes.
    const std::optional<int> dias = LeDiasQuebra();
    if (!dias) {
        Fechar();
        return;
    }
    nnQtdDiasVencimentoQA = *dias;
    if (!CarregaAlvo()) Fechar();
}

void TfrmAcordo::HabilitaControles(bool habilita) {
    for (QWidget* w : std::initializer_list<QWidget*>{
                 dtpAcordo, fedtDesconto, cmbFuncionario, edtObservacao, cmbFormaPagamento,
                 fedtVlForma, dtpPrimeiroVencimento, btnIncluirParcela, BitBtn1, lsvParcelas,
                 lsvVisualizacao, btnGrava})
        w->setEnabled(habilita);
    // Two controls need more than the general switch: the surcharge needs its operation, and the
    // instalment count stays locked at sale type 1.
    fedtVlAcressimo->setEnabled(habilita && Local->PossuiOperacao(OpAcrescimoAcordo));
    iedtQtParcelas->setEnabled(habilita && idTipoVenda != 1);
}

bool TfrmAcordo::CarregaAlvo() {
    if (flCadVenda) {
        // Here the target is already in flVenda and idVenda or idDuplicata, so nothing is searched
        // for and the button to choose another is hidden.
        btnOutraContrato->setVisible(false);
    } else {
        // Everything is locked while the search is open. If it is dismissed, the method returns
        // false with the controls still locked, and both callers then close the form.
        HabilitaControles(false);
        TfrmLocalizaVendaDuplicata f;
        if (Local->ShowModal(f) != mrOk) return false;
        flVenda = f.flVenda;
        // Just one of the two keys is set and the other is zeroed, so that no key of an earlier
        // target is left behind.
        idVenda = flVenda ? f.ChaveID : 0;
        idDuplicata = flVenda ? 0 : f.ChaveID;
    }
    // All open instalments are wanted, overdue or not, so soVencidas is false and the empty date
    // is never used.
    m_alvo = LeAlvoAcordo(*DM->ADOConnection1, flVenda, flVenda ? idVenda : idDuplicata, false,
                          QDate());
    idStatusAdimplencia = static_cast<int>(m_alvo.idStatusAdimplencia);
    MostraAlvo(m_alvo, m_alvo.tipo, m_alvo.cd, false);
    MontaFuncionarios();
    MontaFormasPagamento();
    HabilitaControles(true);
    dtpAcordo->setDate(Local->dtServidor.date());
    dtpPrimeiroVencimento->setDate(Local->dtServidor.date());
    // A discount typed for another sale is measured against this one's total.
    VerificaDesconto();
    // Entries added for an earlier target are kept, so the remaining amount must be worked out
    // again against the new total.
    MontaVisualizacao();
    return true;
}

void TfrmAcordo::MontaFuncionarios() {
    // The choice is read before the list is refilled, so that it can be selected again. An empty
    // combo gives an invalid value, which toInt turns into 0.
    const QVariant atual = cmbFuncionario->currentData();
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(&q,
                  QStringLiteral("SELECT idUsuario, nmUsuario FROM vwUsuario ORDER BY nmUsuario"),
                  QStringLiteral("- SEM FUNCIONÁRIO DEFINIDO -"), QStringLiteral("idUsuario"),
                  QStringLiteral("nmUsuario"), cmbFuncionario, atual.toInt());
}

// Only methods still in use are offered.
void TfrmAcordo::MontaFormasPagamento() {
    const QVariant atual = cmbFormaPagamento->currentData();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT FP.idFormaPagamento, FP.dsFormaPagamento, FP.idTipoVenda, FP.flEmiteCarne "
            "FROM finFormaPagamento FP LEFT JOIN finTipoFormaPagamento T ON T.idTipoForma = "
            "FP.idTipoForma "
            "WHERE FP.flDesativada = 0 ORDER BY FP.dsFormaPagamento"));
    Local->AbreConexao(q);
    cmbFormaPagamento->clear();
    // Cleared and filled together with the combo, so each method on offer has its sale type and
    // carnê flag here under the same key.
    m_formas.clear();
    cmbFormaPagamento->addItem(QStringLiteral("- FORMAS DE PAGAMENTO -"), 0);
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName(QStringLiteral("idFormaPagamento")).AsInteger();
        cmbFormaPagamento->addItem(
                q.FieldByName(QStringLiteral("dsFormaPagamento")).AsString().trimmed(), id);
        m_formas.insert(id, {q.FieldByName(QStringLiteral("idTipoVenda")).AsInteger(),
                             q.FieldByName(QStringLiteral("flEmiteCarne")).AsInteger() != 0});
    }
    const int i = cmbFormaPagamento->findData(atual);
    // findData gives -1 when the earlier method is no longer offered, and 0 is the heading; both
    // end on the heading.
    cmbFormaPagamento->setCurrentIndex(i > 0 ? i : 0);
}

void TfrmAcordo::btnOutraContratoClick() {
    if (!CarregaAlvo()) Fechar();
}

void TfrmAcordo::cmbFormaPagamentoChange() {
    const int id = cmbFormaPagamento->currentData().toInt();
    if (id > 0) idTipoVenda = m_formas.value(id).idTipoVenda;
    // Each choice of method starts again at one instalment. For sale type 1 the field is also
    // locked and greyed, so the count stays at one.
    iedtQtParcelas->setValor(1);
    iedtQtParcelas->setEnabled(idTipoVenda != 1);
    iedtQtParcelas->setStyleSheet(idTipoVenda == 1 ? QStringLiteral("background-color: #F0F0F0;")
                                                   : QString());
}

// The amount on display, with surcharges taken off as well. Example: 1,050.00 owed, discount
// 30.00, one entry of 500.00 plus 20.00 surcharge. RestanteDosValores gives 520.00 and this gives
// 500.00; once a further 520.00 is entered they give 0.00 and -20.00. Checks must therefore use
// RestanteDosValores.
Currency TfrmAcordo::Restante() const { return RestanteDosValores() - Acrescimos(); }

Currency TfrmAcordo::Acrescimos() const {
    Currency s;
    for (const EntradaAcordo& e : FormasParcelamento) s += e.vlAcrescimo;
    return s;
}

// What the typed values (surcharges aside) still have to cover.
Currency TfrmAcordo::RestanteDosValores() const {
    Currency s;
    // vlForma includes the surcharge, so it is taken out again to get the value the user typed.
    for (const EntradaAcordo& e : FormasParcelamento) s += e.vlForma - e.vlAcrescimo;
    return m_alvo.vlOriginal() + m_alvo.vlMulta() - s - valorAcordo(fedtDesconto);
}

void TfrmAcordo::MontaVisualizacao() {
    const QList<EntradaAcordo> entradas = FormasParcelamento.values();
    // The result is kept because Grava saves these same instalments, and each of them points to
    // its entry by position in this list.
    m_simulacao = SimulaAcordo(entradas);
    lsvVisualizacao->clear();
    for (const ParcelaSimulada& p : m_simulacao) {
        const EntradaAcordo& e = entradas[p.entrada];
        auto* it = new QTreeWidgetItem(lsvVisualizacao,
                                       {p.cdReferencia,
                                        p.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")),
                                        ValorLista(p.vlFatura), e.dsFormaPagamento});
        // keys() and values() run in the same order, so the position also finds the entry's key.
        it->setData(0, Qt::UserRole, FormasParcelamento.keys().at(p.entrada));
        it->setData(3, Qt::UserRole, static_cast<qlonglong>(e.idFormaPagamento));
    }
    // Refreshed here as well, so one call brings both the list and the remaining amount up to
    // date.
    fedtVlRestante->setValor(Restante().toDouble());
}

void TfrmAcordo::LimpaEntrada() {
    iedtQtParcelas->setValor(1);
    fedtVlForma->setValor(0);
    fedtVlAcressimo->Clear();
    dtpPrimeiroVencimento->setDate(Local->dtServidor.date());
    cmbFormaPagamento->setCurrentIndex(0);
}

// The value may not go beyond what is still owed; the surcharge comes on top
// of it (and takes "Restante:" below zero by exactly its amount), all the
// entries' surcharges together no more than the agreement's interest.
void TfrmAcordo::btnIncluirParcelaClick() {
    const Currency vl = valorAcordo(fedtVlForma);
    const Currency acrescimo = valorAcordo(fedtVlAcressimo);
    // Compared without the surcharge: with 520.00 left, 520.00 plus a surcharge of 20.00 passes
    // and 520.01 does not.
    if (vl > RestanteDosValores()) {
        RecusaCampo(QStringLiteral("Verifique o valor restante!"), fedtVlRestante);
        return;
    }
    const int forma = cmbFormaPagamento->currentData().toInt();
    if (forma <= 0) {
        RecusaCampo(QStringLiteral("Informe uma forma de pagamento!"), cmbFormaPagamento);
        return;
    }
    if (vl <= Currency()) {
        RecusaCampo(QStringLiteral("Informe o valor da forma de pagamento!"), fedtVlForma);
        return;
    }
    if (iedtQtParcelas->Valor() < 1) {
        RecusaCampo(QStringLiteral("Verifique a quantidade de parcelas!"), iedtQtParcelas);
        return;
    }
    if (acrescimo < Currency()) {
        RecusaCampo(QStringLiteral("Verifique o valor do acréscimo!"), fedtVlAcressimo);
        return;
    }
    // The limit applies to the sum, so the surcharges already added count too: with 15.00 in
    // earlier entries and 10.00 typed, 25.00 is tested. A refusal matters only if this entry has a
    // surcharge.
    if (const QString r = RecusaAcrescimoAcordo(Acrescimos() + acrescimo, m_alvo.vlMulta(),
                                                Local->PossuiOperacao(OpAcrescimoAcordo));
        acrescimo > Currency() && !r.isEmpty()) {
        RecusaCampo(r, fedtVlAcressimo);
        return;
    }
    EntradaAcordo e;
    e.idFormaPagamento = forma;
    e.dsFormaPagamento = cmbFormaPagamento->currentText();
    e.qtForma = iedtQtParcelas->Valor();
    // From here on the surcharge is part of the amount split into instalments: 500.00 and 20.00
    // make an entry of 520.00.
    e.vlForma = vl + acrescimo;
    e.vlAcrescimo = acrescimo;
    e.dtVencimento = dtpPrimeiroVencimento->date();
    // The rate depends on the method, the logged-in store and the number of instalments, so it is
    // read once that number is final. The entry keeps it, and saving does not look it up again.
    e.vlTaxaMaquineta = Local->Volte(QStringLiteral("SELECT vlTaxa FROM vwTaxaFormaPagamento WHERE "
                                                    "idFormaPagamento = :f "
                                                    "AND idLoja = :l AND qtParcelas = :q"),
                                     QStringLiteral("vlTaxa"),
                                     {{QStringLiteral("f"), forma},
                                      {QStringLiteral("l"), Local->idLoja},
                                      {QStringLiteral("q"), e.qtForma}},
                                     0)
                                .toDouble();
    e.idTipoVenda = m_formas.value(forma).idTipoVenda;
    e.flEmiteCarne = m_formas.value(forma).flEmiteCarne;
    // The size serves as the next key: 0, 1, 2 and so on. This stays unique because entries are
    // not removed singly here, only all at once; removing one from the middle would let a later
    // entry overwrite another.
    FormasParcelamento.insert(static_cast<int>(FormasParcelamento.size()), e);
    LimpaEntrada();
    MontaVisualizacao();
}

void TfrmAcordo::BitBtn1Click() {
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja limpar a simulação atual ?")) != mrYes) return;
    LimpaEntrada();
    // The discount and the agreement's own fields are kept; only the entries and the fields for
    // the next one are reset.
    FormasParcelamento.clear();
    MontaVisualizacao();
    fedtVlForma->setFocus();
}

bool TfrmAcordo::VerificaDesconto() {
    // While a refusal is being shown and the field zeroed, a change signal could start the check
    // again. The flag stops that, and the nested call counts as accepted.
    if (m_verificandoDesconto) return true;
    // The limit is measured against original plus interest. The rule gets the permission test as a
    // function, so it can ask about the operations it needs.
    const RecusaDesconto r = VerificaDescontoAcordo(
            valorAcordo(fedtDesconto), m_alvo.vlOriginal() + m_alvo.vlMulta(),
            [](int op) { return Local->PossuiOperacao(op); });
    if (r.aceito()) return true;
    m_verificandoDesconto = true;
    Local->MSG_OK(r.mensagem, r.iconeErro);
    // A refused discount is set to zero, not put back to its previous value.
    fedtDesconto->setValor(0);
    m_verificandoDesconto = false;
    return false;
}

void TfrmAcordo::fedtDescontoChange() {
    if (m_verificandoDesconto) return;
    // Checked before the view is rebuilt, so the remaining amount is worked out with the accepted
    // discount, or with zero.
    VerificaDesconto();
    MontaVisualizacao();
}

void TfrmAcordo::fedtVlRestanteDblClick() {
    // Fills in the whole uncovered value. It leaves surcharges out, since the displayed figure
    // would be too low by their sum.
    fedtVlForma->setValor(RestanteDosValores().toDouble());
}

void TfrmAcordo::btnCancelaClick() {
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja sair sem salvar o acordo ?")) != mrYes) return;
    setModalResult(mrCancel);
}

void TfrmAcordo::btnGravaClick() {
    if (cmbFuncionario->currentData().toInt() <= 0) {
        RecusaCampo(QStringLiteral("Verifique se o executante foi informado"), cmbFuncionario);
        return;
    }
    // The values must cover the agreed total exactly: nothing left over, and
    // nothing charged beyond it but the surcharges.
    if (RestanteDosValores() != Currency()) {
        RecusaCampo(QStringLiteral("Verifique o valor restante!"), fedtVlRestante);
        return;
    }
    // The caps again, for the total as it stands now (another target may
    // have been chosen since the entries were added).
    if (!VerificaDesconto()) {
        // The refusal has just set the discount to zero, so the remaining amount on screen is
        // brought into line and the user has to cover the difference.
        MontaVisualizacao();
        return;
    }
    if (const QString r = RecusaAcrescimoAcordo(Acrescimos(), m_alvo.vlMulta(),
                                                Local->PossuiOperacao(OpAcrescimoAcordo));
        !r.isEmpty()) {
        RecusaCampo(r, fedtVlAcressimo);
        return;
    }
    if (!ConfirmaAcordo(m_alvo)) return;
    // On failure Grava has already shown the cause. The form stays open with its entries, so the
    // user can correct something and try again.
    if (!Grava()) {
        Local->MSG_OK(QStringLiteral("Ocorreu um Erro ao Gravar o Acordo!"), true);
        return;
    }
    flAcordoEfetuado = true;
    Local->MSG_OK(QStringLiteral("Acordo gravado com sucesso!"));
    setModalResult(mrOk);
}

bool TfrmAcordo::Grava() {
    AcordoNovo a;
    // Only the key of the target's kind is passed and the other stays 0, as AcordoNovo requires.
    a.idVenda = flVenda ? idVenda : 0;
    a.idDuplicata = flVenda ? 0 : idDuplicata;
    a.idFuncionario = cmbFuncionario->currentData().toInt();
    a.idUsuarioGrava = Local->idUsuario;
    a.dtAcordo = dtpAcordo->date();
    a.vlOriginal = m_alvo.vlOriginal();
    a.vlMulta = m_alvo.vlMulta();
    a.vlDesconto = valorAcordo(fedtDesconto);
    // The sum of the entries' surcharges, which the instalments already contain. In the example
    // above, 1,000.00 + 50.00 - 30.00 + 20.00 gives 1,040.00, the same as two entries of 520.00.
    a.vlAcrescimo = Acrescimos();
    a.dsObservacao = edtObservacao->text();
    a.nmLogin = Local->nmLogin;
    a.diasQuebra = nnQtdDiasVencimentoQA;
    a.idStatusAdimplencia = idStatusAdimplencia;
    // The positions in m_simulacao refer to this list as it was when the view was last built, so
    // the entries must not have changed since then.
    const QList<EntradaAcordo> entradas = FormasParcelamento.values();
    QList<ParcelaAcordo> novas;
    for (const ParcelaSimulada& p : m_simulacao)
        novas << ParcelaDoAcordo(entradas[p.entrada], p, Local->idLoja);
    QList<qint64> substituidas;
    // Every instalment loaded for the target is replaced, because the totals were summed from this
    // same list.
    for (const ParcelaAberta& p : m_alvo.parcelas) substituidas << p.idFatura;
    try {
        GravaAcordoValor(*DM->ADOConnection1, a, novas, substituidas);
        return true;
    } catch (const std::exception& e) {
        // The exception stops here: the user sees its message, and the caller learns of the
        // failure only from the false result.
        Local->MSG_ERRO(e);
        return false;
    }
}
