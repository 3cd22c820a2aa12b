/*
 * Cancels a sale's coupon after showing it and taking a reason. The caller sets idCupomFiscal,
 * idVenda and dsEmail beforehand; FormShow reads the coupon and its emission time, and
 * dentroDoLimite turns that into the warning and the state of the Gravar button. Gravar tests the
 * reason and the limit, then runs the cancellation through the wait form. The result stays in
 * m_cancelou, apart from the dialog's own modal result.
 */
#include "ufrmCancelamentoCF.h"
#include "CFe.h"
#include "CancelamentoFiscal.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/ResultSet.h"
#include "ufrmAguardando.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QString FormatoData = QStringLiteral("dd/MM/yyyy HH:mm:ss");
} // namespace

using fiscal::CampoLeitura;

TfrmCancelamentoCF::TfrmCancelamentoCF(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmCancelamentoCF"));
    setWindowTitle(QStringLiteral("Cancelamento de Cupom"));
    lblTitulo = fiscal::TituloFiscal(this, QStringLiteral("CANCELAR CUPOM FISCAL"));
    edtNumero = CampoLeitura(this, "edtNumero");
    edtChave = CampoLeitura(this, "edtChave");
    edtEmitente = CampoLeitura(this, "edtEmitente");
    edtDestinatario = CampoLeitura(this, "edtDestinatario");
    edtDataEmissao = CampoLeitura(this, "edtDataEmissao");
    edtDataEvento = CampoLeitura(this, "edtDataEvento");
    mmoMotivo = new QPlainTextEdit(this);
    mmoMotivo->setObjectName(QStringLiteral("mmoMotivo"));
    mmoMotivo->setTabChangesFocus(true);
    lblAviso = new QLabel(QStringLiteral("*NÃO É POSSÍVEL CANCELAR, LIMITE DE TEMPO EXECEDIDO!"),
                          this);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnGravar->setAutoDefault(false);
    btnVoltar = new QPushButton(QStringLiteral("Voltar"), this);
    btnVoltar->setObjectName(QStringLiteral("btnVoltar"));
    btnVoltar->setAutoDefault(false);

    auto* dados = new QFormLayout;
    dados->addRow(QStringLiteral("Número do cupom"), edtNumero);
    dados->addRow(QStringLiteral("Chave de Acesso"), edtChave);
    dados->addRow(QStringLiteral("Emitente"), edtEmitente);
    dados->addRow(QStringLiteral("Destinatário"), edtDestinatario);
    dados->addRow(QStringLiteral("Data da Emissão"), edtDataEmissao);
    dados->addRow(QStringLiteral("Data do Evento"), edtDataEvento);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblAviso);
    botoes->addStretch();
    botoes->addWidget(btnVoltar);
    botoes->addWidget(btnGravar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblTitulo);
    lay->addLayout(dados);
    lay->addWidget(
            new QLabel(QStringLiteral("Justificativa de Cancelamento (50 caracteres)"), this));
    lay->addWidget(mmoMotivo, 1);
    lay->addLayout(botoes);
    resize(560, 380);

    // The reason is cut to what the coupon's event can hold.
    LimitaTexto(mmoMotivo, manager::TCFe::TamanhoMaximoMotivo());
    Liga(btnGravar, &QPushButton::clicked, [this] { Gravar(); });
    Liga(btnVoltar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });

    // A default that can be replaced before Gravar runs. The form has this dialog as parent and is
    // also held by a unique_ptr; deleting it early does not lead to a second delete, because a
    // QObject takes itself off its parent's list.
    CriaAguardando = [this] { return std::make_unique<TfrmAguardando>(this); };
    m_dtEvento = Local->DataServidor();
    edtDataEvento->setText(m_dtEvento.toString(FormatoData));
}

TfrmCancelamentoCF::~TfrmCancelamentoCF() = default;

void TfrmCancelamentoCF::FormShow() {
    TfrmSimples::FormShow();
    db::Params p;
    p.ParamByName(QStringLiteral("c")).Value = idCupomFiscal;
    // The cells below are read by position, so the column order here must match them: index 4 is
    // dtEmissao.
    const db::ResultSet r = DM->ADOConnection1->execute(
            QStringLiteral("SELECT cdCupomFiscal, chCupomFiscal, Emitente, Destinatario, dtEmissao "
                           "FROM vwCupomVenda WHERE idCupomFiscal = :c"),
            p);
    // Without a row m_dtEmissao stays invalid and Gravar ends up disabled.
    if (r.rowCount() > 0) {
        edtNumero->setText(r.cell(0, 0).toString());
        edtChave->setText(r.cell(0, 1).toString());
        edtEmitente->setText(r.cell(0, 2).toString());
        edtDestinatario->setText(r.cell(0, 3).toString());
        m_dtEmissao = db::typedValue(r.cell(0, 4), db::ColumnKind::DateTime).toDateTime();
        edtDataEmissao->setText(m_dtEmissao.toString(FormatoData));
    }
    dentroDoLimite(m_dtEvento);
}

bool TfrmCancelamentoCF::dentroDoLimite(const QDateTime& agora) {
    // Whole minutes are compared: 30 min 59 s is 1859 s, gives 30 and passes; 31 min is 1860 s,
    // gives 31 and is refused. secsTo returns 0 for an invalid date, so without isValid a coupon
    // that was not found would seem just issued.
    const bool dentro = m_dtEmissao.isValid() && m_dtEmissao.secsTo(agora) / 60 <= LimiteMinutos;
    lblAviso->setVisible(!dentro);
    btnGravar->setEnabled(dentro);
    return dentro;
}

// A short reason or a passed limit returns with the dialog still open and m_cancelou unchanged.
void TfrmCancelamentoCF::Gravar() {
    const QString motivo = mmoMotivo->toPlainText();
    if (motivo.size() < MinimoMotivo) {
        Local->MSG_OK(QStringLiteral("O motivo deve conter no mínimo 50 caracteres!"), true);
        return;
    }
    // The limit is checked again against the server's clock of this moment:
    // the dialog may have stood open past it.
    if (!dentroDoLimite(Local->DataServidor())) return;
    std::unique_ptr<TfrmAguardando> espera = CriaAguardando();
    // Copied into locals so the function given to Executa holds its own values and no pointer to
    // this dialog.
    const int venda = idVenda, cupom = idCupomFiscal;
    const QString justificativa = motivo.trimmed(), email = dsEmail;
    m_cancelou = espera->Executa(
            [=](TfrmAguardando& f) { return f.Cancelar(venda, cupom, justificativa, email); });
    // The wait form is destroyed before this dialog is told to close, not at the end of the scope.
    espera.reset();
    // Closes with mrOk whether or not the cancellation went through; the caller has to read
    // Cancelou() for the outcome.
    setModalResult(mrOk);
}
