/*
 * Asks for the justification that goes with cancelling an NFC-e or voiding its number. The
 * constructor builds the dialog worded for a cancellation and takes the server's time; FormShow
 * loads the row picked by ChaveID and rewords the dialog when flInutilizando is set, so both must
 * be set before it is shown. Gravar checks the text and the time limit, then keeps the trimmed
 * text for the caller; it writes nothing to the database itself.
 */
#include "ufrmCancelaInutilizaNFC.h"
#include "CancelamentoFiscal.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace cancela_inutiliza_nfc {
const QString FormatoDataNFC = QStringLiteral("dd/MM/yyyy HH:mm:ss");
} // namespace cancela_inutiliza_nfc

using namespace cancela_inutiliza_nfc;
using fiscal::CampoLeitura;

TfrmCancelaInutilizaNFC::TfrmCancelaInutilizaNFC(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmCancelaInutilizaNFC"));
    setWindowTitle(QStringLiteral("Cancelamento de Cupom"));
    lblTitulo = fiscal::TituloFiscal(this, QStringLiteral("CANCELAR NOTA FISCAL DO CONSUMIDOR"));
    edtNumero = CampoLeitura(this, "edtNumero");
    edtChave = CampoLeitura(this, "edtChave");
    edtEmitente = CampoLeitura(this, "edtEmitente");
    edtDestinatario = CampoLeitura(this, "edtDestinatario");
    edtDataEmissao = CampoLeitura(this, "edtDataEmissao");
    edtDataEvento = CampoLeitura(this, "edtDataEvento");
    lblDataEvento = new QLabel(QStringLiteral("Data do Cancelamento"), this);
    lblDataEvento->setObjectName(QStringLiteral("lblDataEvento"));
    lblJustificativa =
            new QLabel(QStringLiteral("Justifique o Cancelamento (15 caracteres):"), this);
    lblJustificativa->setObjectName(QStringLiteral("lblJustificativa"));
    mmoJustificativa = new QPlainTextEdit(this);
    mmoJustificativa->setObjectName(QStringLiteral("mmoJustificativa"));
    // Tab leaves the memo instead of being typed into the text.
    mmoJustificativa->setTabChangesFocus(true);
    lblAviso = fiscal::AvisoPrazo(
            this, "lblAviso", QStringLiteral("*NÃO É POSSÍVEL CANCELAR, LIMITE DE TEMPO EXCEDIDO!"),
            QStringLiteral("#c00000"));
    btnGravar = new QPushButton(QStringLiteral("Gravar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnGravar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    auto* dados = new QFormLayout;
    dados->addRow(QStringLiteral("Número"), edtNumero);
    dados->addRow(QStringLiteral("Chave de Acesso"), edtChave);
    dados->addRow(QStringLiteral("Emitente"), edtEmitente);
    dados->addRow(QStringLiteral("Destinatário"), edtDestinatario);
    dados->addRow(QStringLiteral("Data da Emissão"), edtDataEmissao);
    dados->addRow(lblDataEvento, edtDataEvento);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblAviso);
    botoes->addStretch();
    botoes->addWidget(btnCancelar);
    botoes->addWidget(btnGravar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblTitulo);
    lay->addLayout(dados);
    lay->addWidget(lblJustificativa);
    lay->addWidget(mmoJustificativa, 1);
    lay->addLayout(botoes);
    resize(560, 400);

    Liga(btnGravar, &QPushButton::clicked, [this] { Gravar(); });
    Liga(btnCancelar, &QPushButton::clicked, [this] { setModalResult(mrCancel); });

    // Fixed at construction: this is the date displayed and the one used for the first limit
    // check. Gravar asks the server for the time anew and does not change it.
    m_dtEvento = Local->DataServidor();
    edtDataEvento->setText(m_dtEvento.toString(FormatoDataNFC));
}

void TfrmCancelaInutilizaNFC::FormShow() {
    TfrmSimples::FormShow();
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral(
            "SELECT cdNFC, chNFC, Emitente, Destinatario, dtEmissao FROM vwNFC WHERE idNFC = :n"));
    q.ParamByName(QStringLiteral("n")).Value = ChaveID;
    Local->AbreConexao(q);
    // With no row the fields stay blank and dtEmissao stays invalid, so a cancellation is refused
    // by the check at the end.
    if (!q.IsEmpty()) {
        cdNFC = q.FieldByName(QStringLiteral("cdNFC")).AsString();
        chNFC = q.FieldByName(QStringLiteral("chNFC")).AsString().trimmed();
        dtEmissao = q.FieldByName(QStringLiteral("dtEmissao")).AsDateTime();
        edtNumero->setText(cdNFC);
        edtChave->setText(chNFC);
        edtEmitente->setText(q.FieldByName(QStringLiteral("Emitente")).AsString());
        edtDestinatario->setText(q.FieldByName(QStringLiteral("Destinatario")).AsString());
        edtDataEmissao->setText(dtEmissao.toString(FormatoDataNFC));
    }
    if (flInutilizando) {
        lblJustificativa->setText(QStringLiteral("Justifique a Inutilização (15 caracteres):"));
        lblTitulo->setText(QStringLiteral("INUTILIZAR NOTA FISCAL DO CONSUMIDOR"));
        lblDataEvento->setText(QStringLiteral("Data da Inutilização"));
    }
    // Has to come after the row is read, as it depends on dtEmissao, and it sets the warning and
    // the button before the user can act.
    dentroDoLimite(m_dtEvento);
}

// A void passes whatever the date. For a cancellation the division drops the part of a day: 30
// days and 23 hours is 2,674,800 s, gives 30 and passes, while 31 days is 2,678,400 s, gives 31
// and is refused. The isValid test is needed because secsTo returns 0 for an invalid date, which
// would count as within the limit.
bool TfrmCancelaInutilizaNFC::dentroDoLimite(const QDateTime& agora) {
    return fiscal::MostraPrazo(flInutilizando || (dtEmissao.isValid() &&
                                                  dtEmissao.secsTo(agora) / 86400 <= LimiteDias),
                               lblAviso, btnGravar);
}

void TfrmCancelaInutilizaNFC::Gravar() {
    // Blanks justify nothing: the length is the trimmed text's.
    const QString texto = mmoJustificativa->toPlainText().trimmed();
    if (!fiscal::JustificativaAceita(texto, {MinimoJustificativa, MaximoJustificativa})) return;
    // The limit is checked again against the server's clock of this moment:
    // the dialog may have stood open past it.
    if (!dentroDoLimite(Local->DataServidor())) return;
    // Set before closing, because the caller reads it once the dialog has returned; the earlier
    // returns leave it untouched and the dialog open.
    Justificativa = texto;
    setModalResult(mrOk);
}
