#include "ufrmSelecionaAtividade.h"
#include "Workflows.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/Dialect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmSelecionaAtividade::TfrmSelecionaAtividade(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmSelecionaAtividade"_s);
    setWindowTitle(u"Selecione o próximo passo"_s);
    cmbCentro = NovoCombo(this, "cmbCentro", u"Centro de Responsabilidade"_s);
    cmbAtividade = NovoCombo(this, "cmbAtividade", u"Atividade"_s);
    chkEmiteCFe = NovaCaixa(this, "chkEmiteCFe", u"Habilitar a emissão de CFe"_s);
    btnConfirmar = NovoBotaoAcao(this, "btnConfirmar", u"Confirmar"_s);
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", u"Cancelar"_s);
    auto* g = new QGridLayout;
    Celula(g, 0, 0, u"Centro de Responsabilidade:"_s, cmbCentro);
    Celula(g, 1, 0, u"Atividade"_s, cmbAtividade);
    g->addWidget(chkEmiteCFe, 4, 0);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(g);
    raiz->addLayout(botoes);
    Liga(cmbCentro, &QComboBox::activated, [this] { MontaAtividades(); });
    Liga(btnConfirmar, &QPushButton::clicked, [this] { btnConfirmarClick(); });
    Liga(btnCancelar, &QPushButton::clicked, [this] { btnCancelarClick(); });
    resize(460, 200);
}

void TfrmSelecionaAtividade::FormShow() {
    TfrmSimples::FormShow();
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(&q,
                  u"SELECT idCentroResponsabilidade, nmCentroResponsabilidade FROM "
                  u"labCentroResponsabilidade "
                  "ORDER BY nmCentroResponsabilidade"_s,
                  u"- CENTRO DE RESPONSABILIDADE -"_s, u"idCentroResponsabilidade"_s,
                  u"nmCentroResponsabilidade"_s, cmbCentro, idCentroResponsabilidade);
    for (int i = 1; i < cmbCentro->count(); ++i)
        cmbCentro->setItemText(i, cmbCentro->itemText(i).toUpper());
    chkEmiteCFe->setChecked(flEmiteCFe);
    MontaAtividades();
    TGeral::LocalizaItemComboBox(cmbAtividade, idAtividadeCentro);
}

void TfrmSelecionaAtividade::MontaAtividades() {
    db::Query q(DM->ADOConnection1);
    QString sql = u"SELECT DISTINCT AC.idAtividadeCentro, A.nmAtividade, "
                  u"C.idCentroResponsabilidade, C.nmCentroResponsabilidade, "
                  "A.nnDias FROM labAtividadeCentro AC "
                  "JOIN labAtividade A ON A.idAtividade = AC.idAtividade "
                  "JOIN labCentroResponsabilidade C ON C.idCentroResponsabilidade = "
                  "AC.idCentroResponsabilidade "
                  "WHERE AC.idCentroResponsabilidade = :centro"_s;
    if (!Atividades.isEmpty())
        sql += u" AND AC.idAtividadeCentro NOT IN "_s + db::Dialect::inList(Atividades);
    q.SQL.setText(sql + u" ORDER BY A.nmAtividade"_s);
    q.ParamByName(u"centro"_s).Value = TGeral::ChaveComboBox(cmbCentro);
    Local->AbreConexao(q);
    cmbAtividade->clear();
    m_atividades.clear();
    cmbAtividade->addItem(u"- ATIVIDADES -"_s, 0);
    for (q.First(); !q.Eof(); q.Next()) {
        Escolha e;
        e.idAtividadeCentro = q.FieldByName(u"idAtividadeCentro"_s).AsInteger();
        e.idCentroResponsabilidade = q.FieldByName(u"idCentroResponsabilidade"_s).AsInteger();
        e.nmCentroResponsabilidade =
                q.FieldByName(u"nmCentroResponsabilidade"_s).AsString().trimmed().toUpper();
        e.nmAtividade = q.FieldByName(u"nmAtividade"_s).AsString().trimmed().toUpper();
        e.nnDias = q.FieldByName(u"nnDias"_s).IsNull()
                           ? QVariant()
                           : QVariant(q.FieldByName(u"nnDias"_s).AsInteger());
        e.Duracao = lab::DuracaoDias(e.nnDias);
        m_atividades << e;
        cmbAtividade->addItem(e.nmAtividade, e.idAtividadeCentro);
    }
    cmbAtividade->setCurrentIndex(0);
}

void TfrmSelecionaAtividade::btnConfirmarClick() {
    const int chave = TGeral::ChaveComboBox(cmbAtividade);
    if (chave <= 0) {
        Local->MSG_OK(u"Informe a Atividade!"_s);
        cmbAtividade->setFocus();
        return;
    }
    for (const Escolha& e : m_atividades) {
        if (e.idAtividadeCentro != chave) continue;
        Escolhida = e;
        Escolhida.flEmiteCFe = chkEmiteCFe->isChecked();
        setModalResult(mrOk);
        return;
    }
    Local->MSG_OK(u"Erro ao selecionar atividade"_s, true);
    setModalResult(mrCancel);
}

void TfrmSelecionaAtividade::btnCancelarClick() {
    if (Local->MSG_SIM_NAO(u"Tem certeza que deseja cancelar ?"_s) == mrYes)
        setModalResult(mrCancel);
}
