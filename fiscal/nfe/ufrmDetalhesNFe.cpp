/*
 * Shows the situation of one note and the reason for it, for reading only. The caller sets idNota
 * before showing the form; FormShow then loads the row once and copies it into the labels and the
 * memo. Nothing is refreshed while the dialog is open, so a situation that changes meanwhile is
 * not seen.
 */
#include "ufrmDetalhesNFe.h"
#include "NotaNFe.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmDetalhesNFe::TfrmDetalhesNFe(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmDetalhesNFe"));
    setWindowTitle(QStringLiteral("Nota Fiscal Eletônica - Detalhes"));
    auto rotulo = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        // Lets numbers, documents and the access key be selected and copied, though they cannot be
        // edited.
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lblSituacao = rotulo("lblSituacao");
    // A memo and not a label, since the reason can be long: it wraps and scrolls within the form.
    mmoMotivo = new QPlainTextEdit(this);
    mmoMotivo->setObjectName(QStringLiteral("mmoMotivo"));
    mmoMotivo->setReadOnly(true);
    lblNumero = rotulo("lblNumero");
    lblSerie = rotulo("lblSerie");
    lblChave = rotulo("lblChave");
    lblEmissao = rotulo("lblEmissao");
    lblAutorizacao = rotulo("lblAutorizacao");
    lblCNPJDestinatario = rotulo("lblCNPJDestinatario");
    lblRazaoDestinatario = rotulo("lblRazaoDestinatario");
    lblCNPJEmitente = rotulo("lblCNPJEmitente");
    lblEmitente = rotulo("lblEmitente");
    lblLote = rotulo("lblLote");

    auto* dados = new QFormLayout;
    dados->addRow(QStringLiteral("Situação:"), lblSituacao);
    dados->addRow(QStringLiteral("Motivo da Situação:"), mmoMotivo);
    dados->addRow(QStringLiteral("Número da Nota:"), lblNumero);
    dados->addRow(QStringLiteral("Série:"), lblSerie);
    dados->addRow(QStringLiteral("Chave da Nota:"), lblChave);
    dados->addRow(QStringLiteral("Data Emissão:"), lblEmissao);
    dados->addRow(QStringLiteral("Data Autorização:"), lblAutorizacao);
    dados->addRow(QStringLiteral("CNPJ/CPF:"), lblCNPJDestinatario);
    dados->addRow(QStringLiteral("Razão Social:"), lblRazaoDestinatario);
    dados->addRow(QStringLiteral("CNPJ Emitente:"), lblCNPJEmitente);
    dados->addRow(QStringLiteral("Emitente:"), lblEmitente);
    dados->addRow(QStringLiteral("Número Lote:"), lblLote);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(dados);
    resize(560, 420);
}

void TfrmDetalhesNFe::FormShow() {
    TfrmSimples::FormShow();
    // With no note given, the form is already set to close with Cancel once the show is over;
    // going on would only query for a row that cannot be meant.
    if (!nfe::NotaInformada(*this, idNota)) return;
    db::Query q(DM->ADOConnection1);
    nfe::AbreNota(q, idNota);
    // An unknown note leaves every field blank, and the dialog stays open.
    if (q.IsEmpty()) return;
    // Reads a column of the current row without its outer blanks. It holds `q` by reference, so it
    // must not outlive this method. The names passed must be columns selected by AbreNota.
    auto texto = [&q](const char* campo) {
        return q.FieldByName(QLatin1String(campo)).AsString().trimmed();
    };
    lblSituacao->setText(texto("nmSituacaoNFe"));
    mmoMotivo->appendPlainText(texto("dsSituacao"));
    lblNumero->setText(texto("cdNFe"));
    lblSerie->setText(texto("cdSerie"));
    lblChave->setText(texto("chNFe"));
    lblEmissao->setText(nfe::DataHora(q.FieldByName(QStringLiteral("dtEmissao")).AsDateTime()));
    // The authorization date can be missing, and "N/C" then tells the user so; the emission date
    // above is simply left blank.
    lblAutorizacao->setText(nfe::DataHora(
            q.FieldByName(QStringLiteral("dtAutorizacao")).AsDateTime(), QStringLiteral("N/C")));
    // Both parties' documents arrive already formatted by the SQL of AbreNota, so they must not be
    // formatted again here.
    lblCNPJDestinatario->setText(texto("CNPJDestinatario"));
    lblRazaoDestinatario->setText(texto("RazaoDestinatario"));
    lblCNPJEmitente->setText(texto("CNPJEmitente"));
    lblEmitente->setText(texto("Emitente"));
    lblLote->setText(texto("nnLote"));
}
