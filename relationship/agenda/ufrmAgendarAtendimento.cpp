/*
 * Collects the date, goal, store, unit and observation of one service day and checks them, without
 * saving anything itself. A caller may set idLoja, idUnidade and the fields before showing it;
 * FormShow then fills the combos around those values. btnGravarClick closes with mrOk once a unit
 * and a valid date are present, after which the caller reads the result through Data, Meta, Loja,
 * Unidade and Observacao.
 */
#include "ufrmAgendarAtendimento.h"
#include "core/CadastroNecessario.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/NumericEdits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// What the day keeps of the observation.
constexpr int TamanhoObservacao = 250;
} // namespace

TfrmAgendarAtendimento::TfrmAgendarAtendimento(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmAgendarAtendimento"_s);
    setWindowTitle(u"Agendar Atendimento"_s);
    qry = new db::Query(DM->ADOConnection1, this);
    // Enter does not move between this dialog's fields.
    ACBrEnterTab1->enabled = false;
    dtInicio = NovoEditMascara(this, "dtInicio", u"Inicio"_s, u"!99/99/9999;1;_"_s);
    edtMeta = NovoCampo<TDecimalEdt>(this, "edtMeta", u"Meta Atendimento"_s);
    edtMeta->setCasasDecimais(2);
    edtMeta->setValor(0);
    cmbLoja = NovoCombo(this, "cmbLoja", u"Loja"_s);
    cmbUnidade = NovoCombo(this, "cmbUnidade", u"Unidade"_s);
    edtObservacao = NovoCampo<QPlainTextEdit>(this, "edtObservacao", u"Observação"_s);
    edtObservacao->setTabChangesFocus(true);
    LimitaTexto(edtObservacao, TamanhoObservacao);
    btnGravar = NovoBotaoAcao(this, "btnGravar", u"Gravar"_s);

    auto* g = new QGridLayout;
    Celula(g, 0, 0, u"Inicio:"_s, dtInicio);
    Celula(g, 0, 1, u"Meta Atendimento:"_s, edtMeta);
    Celula(g, 2, 0, u"Loja:"_s, cmbLoja, 2);
    Celula(g, 4, 0, u"Unidade:"_s, cmbUnidade, 2);
    Celula(g, 6, 0, u"Observação (Opcional):"_s, edtObservacao, 2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addWidget(btnGravar, 0, Qt::AlignRight);
    Liga(cmbLoja, &QComboBox::activated, &TfrmAgendarAtendimento::MontaUnidade);
    Liga(btnGravar, &QPushButton::clicked, &TfrmAgendarAtendimento::btnGravarClick);
    resize(420, 320);
}

void TfrmAgendarAtendimento::FormShow() {
    TfrmSimples::FormShow();
    // Today's server date is filled in when the day part is blank. A caller's "15/03/2024" starts
    // with "15" and is kept.
    if (ui::maskText(dtInicio).left(2).trimmed().isEmpty())
        dtInicio->setText(Local->dtServidor.toString(u"dd/MM/yyyy"_s));
    // Stores come first, because MontaUnidade reads the key of the store selected in cmbLoja.
    MontaLoja();
    MontaUnidade();
}

void TfrmAgendarAtendimento::MontaLoja() {
    MontaComboSQL(qry,
                  u"SELECT L.idLoja, L.nmLoja FROM vwLoja L INNER JOIN segUsuarioLoja S ON "
                  u"S.idLoja = L.idLoja "
                  u"WHERE S.idPessoa = :u ORDER BY L.nmLoja"_s,
                  QString(), u"idLoja"_s, u"nmLoja"_s, cmbLoja, idLoja,
                  {{u"u"_s, Local->idUsuario}});
}

// The preset unit is selected just for the store it came with. With idLoja 3 and idUnidade 8,
// store 3 selects unit 8, store 5 falls back to the prompt with key 0, and returning to 3 selects
// 8 again.
void TfrmAgendarAtendimento::MontaUnidade() {
    MontaComboSQL(
            qry,
            u"SELECT idUnidade, nmUnidade FROM tbgUnidade WHERE idLoja = :l ORDER BY nmUnidade"_s,
            u"- SELECIONE A UNIDADE -"_s, u"idUnidade"_s, u"nmUnidade"_s, cmbUnidade,
            TGeral::ChaveComboBox(cmbLoja) == idLoja ? idUnidade : 0,
            {{u"l"_s, TGeral::ChaveComboBox(cmbLoja)}});
}

// Gives an invalid QDate for an incomplete or impossible date such as 31/02/2024, which
// btnGravarClick tests before accepting.
QDate TfrmAgendarAtendimento::Data() const {
    return QDate::fromString(ui::maskText(dtInicio).trimmed(), u"dd/MM/yyyy"_s);
}
Currency TfrmAgendarAtendimento::Meta() const { return Currency::fromDouble(edtMeta->Valor()); }
QString TfrmAgendarAtendimento::Observacao() const {
    return edtObservacao->toPlainText().trimmed();
}
int TfrmAgendarAtendimento::Loja() const { return TGeral::ChaveComboBox(cmbLoja); }
int TfrmAgendarAtendimento::Unidade() const { return TGeral::ChaveComboBox(cmbUnidade); }

// Asks whether a single unit exists in the user's stores; the row itself is not used, so LIMIT 1
// is enough and a null answer means there is none.
bool TfrmAgendarAtendimento::HaPostoNasLojas(int idUsuario) {
    return !Local->Volte(u"SELECT U.idUnidade FROM tbgUnidade U JOIN segUsuarioLoja S ON S.idLoja "
                         u"= U.idLoja "
                         "WHERE S.idPessoa = :u LIMIT 1"_s,
                         u"idUnidade"_s, {{u"u"_s, idUsuario}})
                    .isNull();
}

void TfrmAgendarAtendimento::btnGravarClick() {
    // Key 0 is the prompt line of the combo. A count of at most 1 means the store has nothing
    // beyond that prompt, which separates "nothing to choose" from "not chosen yet".
    if (Unidade() == 0) {
        // A store without attendance places offers nothing to choose: the
        // message says where they are registered, and one registered over
        // this dialog is offered at once, with the date and goal as typed.
        if (cmbUnidade->count() <= 1) {
            const QString falta =
                    u"Selecione ao menos uma unidade!\n\nA loja %1 não tem posto de atendimento cadastrado."_s
                            .arg(cmbLoja->currentText().trimmed());
            if (cadastros::OfereceCadastro(falta, CadastroPostos, cadastros::Abertura::Modal))
                MontaUnidade();
            // Returns without closing even after a unit was registered: the user still has to pick
            // it and press the button again.
            cmbUnidade->setFocus();
            return;
        }
        RecusaCampo(u"Selecione ao menos uma unidade!"_s, cmbUnidade);
        return;
    }
    if (!Data().isValid()) {
        RecusaCampo(u"Selecione a Data do Atendimento!"_s, dtInicio);
        return;
    }
    // Reached with both checks passed; ExecutaDia calls its procedure on this result alone.
    setModalResult(mrOk);
}
