#include "ufrmInformarMaquineta.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/StoredProc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInformarMaquineta::TfrmInformarMaquineta(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmInformarMaquineta"));
    setWindowTitle(QStringLiteral("Informação Maquineta"));
    lblTitulo = NovoTitulo(this, QStringLiteral("Informar Dados Maquineta"));
    edtForma = NovoEditLeitura(this, "edtForma", QStringLiteral("Forma de Pagamento"));
    edtDocumento = NovoEdit(this, "edtDocumento", QStringLiteral("Número da Autorização"), 50);
    edtNSU = NovoEdit(this, "edtNSU", QStringLiteral("NSU - Doc/CV"), 50);
    SomenteDigitos(edtNSU);
    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnGravar->setAutoDefault(false);
    auto* g = new QGridLayout;
    Celula(g, 0, 0, QStringLiteral("Forma de Pagamento"), edtForma, 2);
    Celula(g, 2, 0, QStringLiteral("Número da Autorização"), edtDocumento);
    Celula(g, 2, 1, QStringLiteral("NSU - Doc/CV"), edtNSU);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblTitulo);
    lay->addLayout(g);
    lay->addLayout(botoes);
    Liga(btnGravar, &QPushButton::clicked, [this] { btnGravarClick(); });
}

void TfrmInformarMaquineta::FormShow() {
    TfrmSimples::FormShow();
    edtForma->setText(dsForma);
}

void TfrmInformarMaquineta::btnGravarClick() {
    if (edtDocumento->text().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe o código de autorização!"));
        edtDocumento->setFocus();
        return;
    }
    if (edtNSU->text().trimmed().isEmpty()) {
        Local->MSG_OK(QStringLiteral("Informe o Código NSU!"));
        edtNSU->setFocus();
        return;
    }
    const QString autorizacao = edtDocumento->text().trimmed();
    const QString nsu = edtNSU->text().trimmed();
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPUtbgVendaFormaPagamento"));
    sp.ParamByName(QStringLiteral("@idVendaFormaPagamento")).Value = idVendaPagamento;
    sp.ParamByName(QStringLiteral("@cdAutorizacao")).Value = autorizacao;
    sp.ParamByName(QStringLiteral("@cdNSU")).Value = nsu;
    sp.ParamByName(QStringLiteral("@qtParcela")).Value =
            qtForma > 0 ? QVariant(qtForma) : QVariant();
    sp.ParamByName(QStringLiteral("@vlParcela")).Value =
            qtForma > 0 ? vlParcela.toVariant() : QVariant();
    sp.ExecProc();
    if (!sp.Sucesso()) {
        Local->MSG_OK(QStringLiteral("Não foi possível gravar os dados da maquineta!"), true);
        return;
    }
    cdAutorizacao = autorizacao;
    cdNSU = nsu;
    Local->MSG_OK(QStringLiteral("Alteração efetuada com sucesso!"));
    setModalResult(mrOk);
}
