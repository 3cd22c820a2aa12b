#include "ufrmModificarAtividade.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmModificarAtividade::TfrmModificarAtividade(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(u"frmModificarAtividade"_s);
    setWindowTitle(u"Modificar Atividade"_s);
    edtPaciente = NovoEditLeitura(this, "edtPaciente", u"Paciente"_s);
    edtAtividade = NovoEditLeitura(this, "edtAtividade", u"Atividade Atual"_s);
    edtLoja = NovoEditLeitura(this, "edtLoja", u"Loja"_s);
    edtUnidade = NovoEditLeitura(this, "edtUnidade", u"Unidade"_s);
    auto* grupo = new QGroupBox(u"Informar o Nome Do Cliente a Quem Foi Entregue"_s, this);
    edtNome = NovoEdit(grupo, "edtNome", u"Nome"_s, 150);
    btnCancelar = NovoBotaoAcao(this, "btnCancelar", u"Cancelar"_s);
    btnGravar = NovoBotaoAcao(this, "btnGravar", u"Gravar"_s);
    auto* g = new QGridLayout;
    Celula(g, 0, 0, u"Paciente:"_s, edtPaciente, 2);
    Celula(g, 2, 0, u"Atividade Atual"_s, edtAtividade, 2);
    Celula(g, 4, 0, u"Loja"_s, edtLoja);
    Celula(g, 4, 1, u"Unidade"_s, edtUnidade);
    auto* gn = new QGridLayout(grupo);
    Celula(gn, 0, 0, u"Nome"_s, edtNome);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnGravar);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addWidget(grupo);
    lay->addLayout(botoes);
    resize(520, 300);
    Liga(btnCancelar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });
    Liga(btnGravar, &QPushButton::clicked, &TfrmModificarAtividade::btnGravarClick);
}

void TfrmModificarAtividade::btnGravarClick() {
    if (edtNome->text().trimmed().isEmpty()) {
        RecusaCampo(u"Informe o nome Completo do Cliente que está Sendo entregue!"_s, edtNome,
                    true);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Confirmar Entrega ?"_s) != mrYes) return;
    try {
        lab::EntregaOS(*DM->ADOConnection1, OS, edtNome->text(), {Local->idLoja, Local->idUsuario});
    } catch (const std::exception& e) {
        Local->MSG_OK(u"Erro ao Alterar\n"_s + ivelo::exceptionMessage(e), true);
        return;
    }
    setModalResult(mrOk);
}
