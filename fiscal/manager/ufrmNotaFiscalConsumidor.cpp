/*
 * Drives the consumer notes of one sale: generating, sending, consulting, printing, cancelling and
 * voiding them. Except for generation, each action starts from the selected row, checks its
 * situation or key, loads the note's id into the shared NF object and calls the manager through
 * it. The list is then read again, so the screen follows the stored state and not the action's
 * result. idVenda must be set before the form is shown, because the list is read by it.
 */
#include "ufrmNotaFiscalConsumidor.h"
#include "core/Local.h"
#include "fiscal/NFCeVenda.h"
#include "ufrmCancelaInutilizaNFC.h"
#include "core/AmbienteFiscal.h"

#include <QBoxLayout>
#include <QLabel>

#include <QUrl>

namespace tela_nfce {
const QString MsgSemSelecao = QStringLiteral("Nenhum registro selecionado!");
const QString MsgDesistiu = QStringLiteral("Operação cancelada pelo usuário!");

// Only an http(s) address of a PDF is opened; anything else the manager
// answers is its error text.
bool enderecoDanfe(const QString& resposta) {
    // Trimming comes first because strict parsing does not forgive stray spaces or line breaks
    // around the address.
    const QUrl u(resposta.trimmed(), QUrl::StrictMode);
    // The ".pdf" may stand anywhere in the answer, so an address with parameters after the file
    // name passes too; the test is case-sensitive.
    return u.isValid() &&
           (u.scheme() == QLatin1String("https") || u.scheme() == QLatin1String("http")) &&
           resposta.contains(QLatin1String(".pdf"));
}
} // namespace tela_nfce

using namespace tela_nfce;

TfrmNotaFiscalConsumidor::TfrmNotaFiscalConsumidor(QWidget* parent)
    : TfrmSimples(parent), NF(std::make_unique<manager::TNFCe>()) {
    setObjectName(QStringLiteral("frmNotaFiscalConsumidor"));
    resize(720, 360);
    // The title and list come back in the result, while each button is tied to its member through
    // the address given beside its click handler.
    const fiscal::TelaNFCe tela = fiscal::MontaTelaNFCe(
            this, {}, {60, 120, 60, 40, 320},
            {{"btnGerar", QStringLiteral("Gerar"), &btnGerar, [this] { btnGerarClick(); }},
             {"btnEnviar", QStringLiteral("Enviar"), &btnEnviar, [this] { btnEnviarClick(); }},
             {"btnConsultar", QStringLiteral("Consultar"), &btnConsultar,
              [this] { btnConsultarClick(); }},
             {"btnImprimir", QStringLiteral("Imprimir"), &btnImprimir,
              [this] { btnImprimirClick(); }},
             {"btnCancelar", QStringLiteral("Cancelar"), &btnCancelar,
              [this] { btnCancelarClick(); }},
             {"btnInutilizar", QStringLiteral("Inutilizar"), &btnInutilizar,
              [this] { btnInutilizarClick(); }}});
    lblTitulo = tela.titulo;
    lsvEmissoes = tela.lista;
    // Before anything is sent the screen says whether what it sends is worth anything.
    lblAmbiente = new QLabel(AmbienteFiscal::AvisoEnvio(QStringLiteral("NFC-e")), this);
    lblAmbiente->setObjectName(QStringLiteral("lblAmbiente"));
    lblAmbiente->setWordWrap(true);
    lblAmbiente->setStyleSheet(QStringLiteral(
            "QLabel { color: white; background: #b00000; font-weight: bold; padding: 4px; }"));
    // The warning is hidden only when the environment is 1; any other value shows it.
    lblAmbiente->setVisible(manager::AmbienteNFCe() != 1);
    // Position 1 makes the warning the second item from the top of the form's layout.
    if (auto* lay = qobject_cast<QBoxLayout*>(layout())) lay->insertWidget(1, lblAmbiente);
}

TfrmNotaFiscalConsumidor::~TfrmNotaFiscalConsumidor() = default;

void TfrmNotaFiscalConsumidor::FormShow() {
    TfrmSimples::FormShow();
    PreencheLista();
}

void TfrmNotaFiscalConsumidor::PreencheLista() {
    lsvEmissoes->clear();
    // The series is padded to three digits for display: "1" becomes "001".
    for (const fiscal::LinhaNFCe& l : fiscal::NFCeDaVenda(idVenda))
        fiscal::ItemNFCe(lsvEmissoes, l, l.cdSerie.trimmed().rightJustified(3, QLatin1Char('0')));
}

bool TfrmNotaFiscalConsumidor::VerificaEmissao() { return fiscal::NFCeSemMovimento(idVenda); }

std::optional<TfrmNotaFiscalConsumidor::Linha> TfrmNotaFiscalConsumidor::selecionada() {
    QTreeWidgetItem* it = lsvEmissoes->currentItem();
    // In a Qt tree the current item can remain set without being selected, so both are tested;
    // otherwise an action could run on a row the user does not see highlighted.
    if (!it || !it->isSelected()) {
        Local->MSG_OK(MsgSemSelecao);
        return std::nullopt;
    }
    Linha l;
    // The numeric id and situation come from data stored behind the sale and status columns, not
    // from their visible text. The other fields are the text as displayed, so the series keeps its
    // padding, as in "001".
    l.idNFC = it->data(colVenda, Qt::UserRole).toInt();
    l.idSituacao = it->data(colStatus, Qt::UserRole).toInt();
    l.cdNFC = it->text(colNumero).trimmed();
    l.cdSerie = it->text(colSerie).trimmed();
    l.chNFC = it->text(colChave).trimmed();
    return l;
}

std::optional<TfrmNotaFiscalConsumidor::Linha> TfrmNotaFiscalConsumidor::linhaComChave() {
    auto l = selecionada();
    // The test is on the key and not on the situation, so any note without a key is turned away
    // here, whatever its status.
    if (l && l->chNFC.isEmpty()) {
        Local->MSG_OK(QStringLiteral("Não é possivel consultar notas 'PENDENTES'!"));
        return std::nullopt;
    }
    return l;
}

void TfrmNotaFiscalConsumidor::btnGerarClick() {
    // Checked before generating, so a sale does not gather a second pending note.
    if (fiscal::NFCePendente(idVenda)) {
        Local->MSG_OK(QStringLiteral("Existe uma NFCe pendente!"), true);
        return;
    }
    if (fiscal::GeraNFCe(idVenda, idLoja))
        PreencheLista();
    else
        Local->MSG_OK(QStringLiteral("Erro ao gerar NFCe"));
}

void TfrmNotaFiscalConsumidor::btnEnviarClick() {
    const auto l = selecionada();
    if (!l) return;
    // Only situation 0 may be sent, which keeps a note already handled from being sent again.
    if (l->idSituacao != 0) {
        Local->MSG_OK(QStringLiteral("Só é possível enviar NFCe com a situação 'PENDENTE'!"));
        return;
    }
    try {
        // NF lives as long as the form and keeps the values of the previous action, so the ids
        // must be set anew before each call.
        NF->idVenda = idVenda;
        NF->idNFC = l->idNFC;
        NF->EnviarNFCe();
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
    }
    // The key is kept as soon as the manager gives it, so the list shows
    // what the manager holds even when the consultation failed.
    PreencheLista();
}

void TfrmNotaFiscalConsumidor::btnConsultarClick() {
    const auto l = linhaComChave();
    if (!l) return;
    try {
        NF->idNFC = l->idNFC;
        // MontaDadosLoja takes no argument and can know the note only through NF, so idNFC has to
        // be set first; the other actions that call it keep the same order.
        NF->MontaDadosLoja();
        NF->ConsultarNota(l->chNFC);
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    PreencheLista();
}

void TfrmNotaFiscalConsumidor::btnImprimirClick() {
    const auto l = linhaComChave();
    if (!l) return;
    try {
        NF->idNFC = l->idNFC;
        NF->MontaDadosLoja();
        const QString resposta = NF->ImprimirNota(l->chNFC);
        // The manager answers with either an address or an error text in the same string. Raising
        // here sends that text to the handler below, with a message of our own when the answer is
        // empty.
        if (!enderecoDanfe(resposta))
            throw ivelo::Exception(resposta.isEmpty() ? QStringLiteral("O DANFE não foi gerado.")
                                                      : resposta);
        NF->AbreNavegador(resposta.trimmed());
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    PreencheLista();
}

void TfrmNotaFiscalConsumidor::btnCancelarClick() {
    const auto l = selecionada();
    if (!l) return;
    if (l->idSituacao != 1) {
        Local->MSG_OK(QStringLiteral("Só é possível canCelar NFCe com a situação 'AUTORIZADA'!"));
        return;
    }
    try {
        NF->idNFC = l->idNFC;
        NF->MontaDadosLoja();
        TfrmCancelaInutilizaNFC dlg(this);
        dlg.ChaveID = l->idNFC;
        // The same dialog serves cancelling and voiding; this flag tells it which one is under way
        // and must be set before it is shown.
        dlg.flInutilizando = false;
        if (Local->ShowModal(dlg) != mrOk) {
            Local->MSG_OK(MsgDesistiu);
            return;
        }
        // The key comes from the dialog, not from the selected row. A false result is reported
        // without reading the list again.
        if (!NF->CancelarNota(dlg.chNFC.trimmed(), dlg.Justificativa)) {
            Local->MSG_OK(QStringLiteral("Erro ao cancelar!"));
            return;
        }
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        // An exception does not tell how far the cancellation got, so the list is read again even
        // on failure.
        PreencheLista();
        return;
    }
    PreencheLista();
}

void TfrmNotaFiscalConsumidor::btnInutilizarClick() {
    const auto l = selecionada();
    if (!l) return;
    if (l->idSituacao != 5) {
        Local->MSG_OK(QStringLiteral("Só é possível inutilizar notas rejeitadas!"));
        return;
    }
    // Voiding works on a number range, so a rejected note without a number has nothing to void.
    if (l->cdNFC.isEmpty()) {
        Local->MSG_OK(QStringLiteral("A nota rejeitada não tem número a inutilizar."), true);
        return;
    }
    TfrmCancelaInutilizaNFC dlg(this);
    dlg.ChaveID = l->idNFC;
    dlg.flInutilizando = true;
    if (Local->ShowModal(dlg) != mrOk) {
        Local->MSG_OK(MsgDesistiu);
        return;
    }
    QString resposta;
    try {
        NF->idNFC = l->idNFC;
        NF->MontaDadosLoja();
        // The same number is both start and end, which voids just this note: number 123 gives the
        // range 123 to 123.
        resposta = NF->InutilizarFaixaNumeracao(l->cdSerie, l->cdNFC, l->cdNFC, dlg.Justificativa);
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        return;
    }
    // The void is done at the manager whatever the consultation says next:
    // its answer is always shown.
    if (!dlg.chNFC.trimmed().isEmpty()) {
        try {
            NF->ConsultarNota(dlg.chNFC.trimmed());
        } catch (const std::exception& e) {
            Local->MSG_ERRO(e);
        }
    }
    PreencheLista();
    // Success is recognised by the word "homologado" anywhere in the answer, in any letter case;
    // any other answer, including an empty one, is reported as an error.
    if (resposta.contains(QLatin1String("homologado"), Qt::CaseInsensitive))
        Local->MSG_OK(QStringLiteral("Nota fiscal eletrônica inutilizada com sucesso!"));
    else
        Local->MSG_OK(QStringLiteral("Erro ao inutilizar!"));
}
