/*
 * Lets the user pick another service day for a booking among the days of one unit. The list is
 * read from tbgAgendaAtendimento each time the form is shown, so idUnidade must be set before
 * that. Confirming writes nothing to the database: it closes the form with mrOk, and the chosen
 * key stays in the combo for idAgenda() to return.
 */
#include "ufrmAlterarAtendimentoCliente.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmAlterarAtendimentoCliente::TfrmAlterarAtendimentoCliente(QWidget* parent)
    : TfrmSimples(parent) {
    setObjectName(u"frmAlterarAtendimentoCliente"_s);
    setWindowTitle(u"Alterar Novo Atendimento"_s);
    cbbNovoHorario = NovoCombo(this, "cbbNovoHorario", u"Novo Horário"_s);
    btnAlterar = NovoBotaoAcao(this, "btnAlterar", u"Alterar"_s);
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", u"Cancelar"_s);
    auto* l = new QVBoxLayout(this);
    l->addWidget(NovoTitulo(this, u"ESCOLHA A DATA DO NOVO ATENDIMENTO"_s));
    l->addWidget(new QLabel(u"Novo Horário"_s, this));
    l->addWidget(cbbNovoHorario);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnAlterar);
    botoes->addWidget(btnCancelar);
    l->addLayout(botoes);
    Liga(btnAlterar, &QPushButton::clicked, &TfrmAlterarAtendimentoCliente::btnAlterarClick);
    Liga(btnCancelar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
    resize(360, 150);
}

void TfrmAlterarAtendimentoCliente::FormShow() {
    TfrmSimples::FormShow();
    db::Query q(DM->ADOConnection1);
    // Cancelled days are left out. The lower bound is the start of the server's day, not the
    // current time: opened at 14:30 on 10 March it is 10 March 00:00, so a service day of that
    // same date is still listed.
    q.SQL.setText(
            u"SELECT idAgendaAtendimento, dtAgendamento FROM tbgAgendaAtendimento "
            u"WHERE idUnidade = :u AND flCancelado = 0 AND dtAgendamento >= :hoje ORDER BY dtAgendamento"_s);
    q.ParamByName(u"u"_s).Value = idUnidade;
    q.ParamByName(u"hoje"_s).Value = Local->DataServidor().date().startOfDay();
    Local->AbreConexao(q);
    cbbNovoHorario->clear();
    // Key 0 marks that no day was chosen yet; btnAlterarClick refuses it and keeps the form open.
    cbbNovoHorario->addItem(u"--ESCOLHA O NOVO HORÁRIO"_s, 0);
    // Each day by its own date: the days of one month are told apart.
    for (q.First(); !q.Eof(); q.Next())
        cbbNovoHorario->addItem(
                q.FieldByName(u"dtAgendamento"_s).AsDateTime().toString(u"dd/MM/yyyy"_s),
                q.FieldByName(u"idAgendaAtendimento"_s).AsInteger());
    cbbNovoHorario->setCurrentIndex(0);
}

int TfrmAlterarAtendimentoCliente::idAgenda() const {
    return TGeral::ChaveComboBox(cbbNovoHorario);
}

void TfrmAlterarAtendimentoCliente::btnAlterarClick() {
    if (idAgenda() == 0) {
        RecusaCampo(u"Selecione o Novo Horário!"_s, cbbNovoHorario, true);
        return;
    }
    setModalResult(mrOk);
}
