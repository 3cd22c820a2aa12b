/*
 * Shows one note and collects the reason for cancelling or voiding it. The caller sets ChaveID and
 * flInutilizando after construction and before showing the form; FormShow then loads the note,
 * adapts the texts and applies the time limit. Button1Click checks the text and the limit again,
 * and only then fills Justificativa and closes with OK. The dialog does not change the note
 * itself: the caller acts on the result. The emission date loaded by MontaQry is what both limit
 * checks measure from.
 */
#include "ufrmCancelaInutilizaNF.h"
#include "DadosNFe.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "fiscal/manager/CancelamentoFiscal.h"
#include "platform/db/Query.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCancelaInutilizaNF::TfrmCancelaInutilizaNF(QWidget* parent)
    : TfrmSimples(parent), m_qry(std::make_unique<db::Query>(DM->ADOConnection1)) {
    // qryDados is only a view of the query; m_qry owns it and frees it with the form, so nobody
    // else may delete it.
    qryDados = m_qry.get();
    setObjectName(QStringLiteral("frmCancelaInutilizaNF"));
    setWindowTitle(QStringLiteral("Cancelamento de Cupom"));

    lblTitulo = fiscal::TituloFiscal(this, QStringLiteral("CANCELAR NOTA FISCAL"));
    using fiscal::RotuloLeitura;
    lblNumero = RotuloLeitura(this, "lblNumero");
    lblChave = RotuloLeitura(this, "lblChave");
    lblEmitente = RotuloLeitura(this, "lblEmitente");
    lblDestinatario = RotuloLeitura(this, "lblDestinatario");
    auto data = [this](const char* nome) {
        auto* d = new QDateTimeEdit(this);
        d->setObjectName(QString::fromLatin1(nome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // Both dates are for reading only: one comes from the server, the other from the note.
        d->setReadOnly(true);
        d->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return d;
    };
    dtpEvento = data("dtpEvento");
    dtpEmissao = data("dtpEmissao");
    // The event date is the server's, as the note is opened.
    dtpEvento->setDateTime(Local->DataServidor());
    lblDataEvento = new QLabel(QStringLiteral("Data do Cancelamento"), this);
    lblDataEvento->setObjectName(QStringLiteral("lblDataEvento"));
    lblJustificativa =
            new QLabel(QStringLiteral("Justifique o Cancelamento (15 caracteres):"), this);
    lblJustificativa->setObjectName(QStringLiteral("lblJustificativa"));
    lblMsg = fiscal::AvisoPrazo(
            this, "lblMsg", QStringLiteral("*NÃO É POSSÍVEL CANCELAR, LIMITE DE TEMPO EXECEDIDO!"),
            QStringLiteral("red"));
    mmoJustificativa = new QPlainTextEdit(this);
    mmoJustificativa->setObjectName(QStringLiteral("mmoJustificativa"));
    Button1 = new QPushButton(QStringLiteral("Gravar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);

    auto* dados = new QFormLayout;
    dados->addRow(lblDataEvento, dtpEvento);
    dados->addRow(QStringLiteral("Número da Nota"), lblNumero);
    dados->addRow(QStringLiteral("Chave de Acesso"), lblChave);
    dados->addRow(QStringLiteral("Emitente"), lblEmitente);
    dados->addRow(QStringLiteral("Destinatário"), lblDestinatario);
    dados->addRow(QStringLiteral("Data da Emissão"), dtpEmissao);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblTitulo);
    lay->addLayout(dados);
    lay->addWidget(lblMsg);
    lay->addWidget(lblJustificativa);
    lay->addWidget(mmoJustificativa, 1);
    lay->addLayout(botoes);
    resize(560, 420);

    Liga(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
}

// Defined here, where Query.h is included, because the header only declares db::Query and
// unique_ptr needs the full type to delete it.
TfrmCancelaInutilizaNF::~TfrmCancelaInutilizaNF() = default;

void TfrmCancelaInutilizaNF::FormShow() {
    TfrmSimples::FormShow();
    // Must come before the limit check below, since it sets m_emissao; without that date the check
    // has nothing to measure and lets the note through.
    MontaQry();
    // Chosen here and not in the constructor, because the caller can set the flag only once the
    // form exists. The constructor's texts are those of a cancellation.
    if (flInutilizando) {
        lblJustificativa->setText(QStringLiteral("Justifique a Inutilização (15 caracteres):"));
        lblTitulo->setText(QStringLiteral("INUTILIZAR NOTA FISCAL"));
        lblDataEvento->setText(QStringLiteral("Data da Inutilização"));
    }
    fiscal::MostraPrazo(dentroDoPrazo(dtpEvento->dateTime()), lblMsg, Button1);
}

// A void has no time limit, and neither has a note whose emission date is not known.
bool TfrmCancelaInutilizaNF::dentroDoPrazo(const QDateTime& evento) const {
    if (flInutilizando || !m_emissao.isValid()) return true;
    // Whole days are compared, as the division drops the remainder: 30 days and 23 hours is
    // 2,674,800 s, which gives 30 and passes, while 31 full days is 2,678,400 s, which gives 31
    // and fails.
    return m_emissao.secsTo(evento) / 86400 <= DiasCancelamento;
}

void TfrmCancelaInutilizaNF::MontaQry() {
    qryDados->Close();
    qryDados->SQL.setText(
            QStringLiteral("SELECT idNFe, cdNFe, chNFe, dtEmissao, Emitente, Destinatario FROM ") +
            nfe::VisaoNFe() + QStringLiteral(" WHERE idNFe = :n"));
    // ChaveID is the note's id as text, not its access key. Text that is no number becomes 0.
    qryDados->ParamByName(QStringLiteral("n")).Value = ChaveID.trimmed().toInt();
    Local->AbreConexao(*qryDados);
    // With no such note the labels stay blank and m_emissao stays as it was.
    if (qryDados->IsEmpty()) return;
    lblNumero->setText(qryDados->FieldByName(QStringLiteral("cdNFe")).AsString().trimmed());
    lblChave->setText(qryDados->FieldByName(QStringLiteral("chNFe")).AsString().trimmed());
    lblEmitente->setText(qryDados->FieldByName(QStringLiteral("Emitente")).AsString().trimmed());
    lblDestinatario->setText(
            qryDados->FieldByName(QStringLiteral("Destinatario")).AsString().trimmed());
    // Kept in a member as well as shown, because dentroDoPrazo needs it again at the confirmation.
    m_emissao = qryDados->FieldByName(QStringLiteral("dtEmissao")).AsDateTime();
    dtpEmissao->setDateTime(m_emissao);
}

void TfrmCancelaInutilizaNF::Button1Click() {
    // Counted as typed, blanks included.
    const QString texto = mmoJustificativa->toPlainText();
    if (!fiscal::JustificativaAceita(texto, {MinimoJustificativa, MaximoJustificativa})) return;
    // The server's time is asked for again instead of using dtpEvento: the dialog may have stayed
    // open while the limit ran out.
    if (!fiscal::ConfirmaPrazo(dentroDoPrazo(Local->DataServidor()), lblMsg, Button1)) return;
    Justificativa = texto.trimmed();
    setModalResult(mrOk);
}

void TfrmCancelaInutilizaNF::Button2Click() { setModalResult(mrCancel); }
