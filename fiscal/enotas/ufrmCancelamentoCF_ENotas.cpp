#include "ufrmCancelamentoCF_ENotas.h"
#include "CFe_eNotas.h"
#include "ufrmAguardando_ENotas.h"
#include "fiscal/manager/CancelamentoFiscal.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
QString formata(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }
} // namespace

TfrmCancelamentoCF_ENotas::TfrmCancelamentoCF_ENotas(QWidget* parent)
    : TfrmSimples(parent), Config(enotas::Configuracao::Instalacao()) {
    setObjectName(QStringLiteral("frmCancelamentoCF_ENotas"));
    setWindowTitle(QStringLiteral("Cancelamento de Cupom"));

    auto* titulo = fiscal::TituloFiscal(this, QStringLiteral("CANCELAR CUPOM FISCAL"));
    using fiscal::RotuloLeitura;
    lblDtEvento = RotuloLeitura(this, "lblDtEvento");
    lblNumero = RotuloLeitura(this, "lblNumero");
    lblChave = RotuloLeitura(this, "lblChave");
    lblDestinatario = RotuloLeitura(this, "lblDestinatario");
    lblEmitente = RotuloLeitura(this, "lblEmitente");
    lblDtEmissao = RotuloLeitura(this, "lblDtEmissao");
    lblMsg = fiscal::AvisoPrazo(
            this, "lblMsg", QStringLiteral("*NÃO É POSSÍVEL CANCELAR, LIMITE DE TEMPO EXECEDIDO!"),
            QStringLiteral("red"));
    mmoJustificativa = new QPlainTextEdit(this);
    mmoJustificativa->setObjectName(QStringLiteral("mmoJustificativa"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Sair"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* dados = new QFormLayout;
    dados->addRow(QStringLiteral("Data do Evento"), lblDtEvento);
    dados->addRow(QStringLiteral("Número do cupom"), lblNumero);
    dados->addRow(QStringLiteral("Chave de Acesso"), lblChave);
    dados->addRow(QStringLiteral("Destinatário"), lblDestinatario);
    dados->addRow(QStringLiteral("Emitente"), lblEmitente);
    dados->addRow(QStringLiteral("Data da Emissão"), lblDtEmissao);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnOK);
    botoes->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(titulo);
    lay->addLayout(dados);
    lay->addWidget(lblMsg);
    lay->addWidget(new QLabel(QStringLiteral("Justificativa de Cancelamento (%1 caracteres)")
                                      .arg(MinimoJustificativa),
                              this));
    lay->addWidget(mmoJustificativa, 1);
    lay->addLayout(botoes);
    resize(520, 400);

    Liga(btnOK, &QPushButton::clicked, [this] { btnOKClick(); });
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
}

void TfrmCancelamentoCF_ENotas::FormShow() {
    TfrmSimples::FormShow();
    dtEvento = Local->DataServidor();
    MontaQry();
    fiscal::MostraPrazo(dentroDoPrazo(dtEvento), lblMsg, btnOK);
}

bool TfrmCancelamentoCF_ENotas::dentroDoPrazo(const QDateTime& agora) const {
    return dtEmissao.isValid() && dtEmissao.secsTo(agora) / 60 <= MinutosCancelamento;
}

void TfrmCancelamentoCF_ENotas::MontaQry() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT idVenda, idCupomFiscal, cdCupomFiscal, chCupomFiscal, "
                                 "dtEmissao, Emitente, Destinatario "
                                 "FROM vwCupomVenda WHERE idCupomFiscal = :c"));
    q.ParamByName(QStringLiteral("c")).Value = idCupomFiscal;
    Local->AbreConexao(q);
    lblDtEvento->setText(formata(dtEvento));
    if (q.IsEmpty()) return;
    lblNumero->setText(q.FieldByName(QStringLiteral("cdCupomFiscal")).AsString());
    lblChave->setText(q.FieldByName(QStringLiteral("chCupomFiscal")).AsString());
    lblEmitente->setText(q.FieldByName(QStringLiteral("Emitente")).AsString());
    lblDestinatario->setText(q.FieldByName(QStringLiteral("Destinatario")).AsString());
    dtEmissao = q.FieldByName(QStringLiteral("dtEmissao")).AsDateTime();
    lblDtEmissao->setText(formata(dtEmissao));
}

void TfrmCancelamentoCF_ENotas::btnOKClick() {
    const QString motivo = mmoJustificativa->toPlainText().trimmed();
    if (!fiscal::JustificativaAceita(motivo,
                                     {MinimoJustificativa, enotas::TCFe::TamanhoMaximoMotivo(),
                                      QStringLiteral("O motivo"), false}))
        return;
    if (!fiscal::ConfirmaPrazo(dentroDoPrazo(Local->DataServidor()), lblMsg, btnOK)) return;
    TfrmAguardando_ENotas espera(this, Config);
    const QString idNota = idCupomENotas, email = dsEmail, empresa = dsIdEmpresaENotas;
    const int cupom = idCupomFiscal, venda = idVenda;
    espera.ExecutaCancelamento(idNota, cupom, venda, email, motivo, empresa);
    setModalResult(mrOk);
}

void TfrmCancelamentoCF_ENotas::Button2Click() {
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja sair da tela de cancelamento de cupom?")) ==
        mrYes)
        setModalResult(mrCancel);
}
