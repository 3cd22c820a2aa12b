/*
 * Adds two actions to the shared monitor: the reprint of a DANFE and the download of a period's
 * XML files into one zip. Both start from the store and list kept by the base class and branch on
 * TipoAtual. Coupons and NFC-e go through an export that is requested, polled and then fetched;
 * issued NF-e through one archive per kind of event; received notes file by file, from the rows on
 * the list. Downloads land in a temporary folder first, and their contents are then written to the
 * zip the user chose.
 */
#include "ufrmMonitoramentoFiscal.h"
#include "ArquivosXML.h"
#include "core/DM.h"
#include "core/FiltroRelatorio.h"
#include "platform/nfe/Danfe.h"
#include "platform/nfe/LeituraNFe.h"
#include "core/Local.h"
#include "database/Procedures.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NumericEdits.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

using namespace monitor;

namespace {
// These texts are matched against the manager's replies: the first must equal the message, the
// second need only occur in the reply. A changed letter sends the code down another branch.
const QString EmProcessamento = QStringLiteral("Nota(as) em processamento");
const QString NenhumRegistro = QStringLiteral("OK, Nenhum Registro encontrado");
const QString ErroDownload = QStringLiteral("Erro ao efetuar o download, tente novamente.");
} // namespace

// The kind names stand in the order of monitor::Tipo. The three callables get their working
// versions here and can be replaced afterwards, for instance in a test. CriaServicos runs once per
// action, so each action builds its services anew from the database.
TfrmMonitoramentoFiscal::TfrmMonitoramentoFiscal(QWidget* parent)
    : TfrmMonitorFiscalBase(Rota::Manager,
                            {QStringLiteral("CFe"), QStringLiteral("NFCe"),
                             QStringLiteral("NFe - EMISSÕES"), QStringLiteral("NFe - ENTRADA")},
                            parent),
      CriaServicos([] { return manager::Servicos::Configurados(*DM->ADOConnection1); }),
      AbreNavegador([](const QString& endereco) { QDesktopServices::openUrl(QUrl(endereco)); }),
      MostraDanfe([](const NFeXml& nota) {
          TDanfe danfe(nota);
          danfe.Visualiza();
      }) {
    setObjectName(QStringLiteral("frmMonitoramentoFiscal"));
    setWindowTitle(QStringLiteral("Monitor de emissões fiscais (TecnoSpeed)"));
    tbDanfe->setToolTip(QStringLiteral("Reimprime o danfe do documento selecionado"));
    ToolButton2->setToolTip(QStringLiteral("Baixa todos os arquivos resultantes da busca"));
    // The permission pass enables every control without a code; this tag gives the removal button
    // the operation it belongs to.
    TGeral::setTag(ToolButton5, database::OperacaoRemoverCupom);
}

void TfrmMonitoramentoFiscal::tbDanfeClick() {
    QTreeWidgetItem* item = lsvRegistros->currentItem();
    // In Qt a row can remain current after it is deselected, so both are tested. With several rows
    // selected, only the current one is printed.
    if (!item || !item->isSelected() || !Loja) {
        Local->MSG_OK(QStringLiteral("Nenhum registro selecionado!"));
        return;
    }
    // A received note is drawn here from its own XML; the request to the manager below serves the
    // other kinds.
    if (TipoAtual() == Tipo::NFeEntrada) {
        danfeNotaRecebida(item);
        return;
    }
    // Read at the moment of the call, because LojaMonitor does not hold the password the manager
    // needs.
    const manager::LojaManager loja = manager::LeLojaManager(*DM->ADOConnection1, Loja->idLoja);
    const QString resposta =
            CriaServicos().GetNuvem(docTipo + QStringLiteral("/imprime"), loja,
                                    {{QStringLiteral("ChaveNota"), item->text(cChave)},
                                     {QStringLiteral("Url"), QStringLiteral("1")}});
    // With "Url" set to 1 the reply is taken as the address of the DANFE when it contains "http";
    // any other reply leads to the general message.
    if (resposta.contains(QLatin1String("http")))
        AbreNavegador(resposta.trimmed());
    else
        Local->MSG_OK(QStringLiteral("Não foi possível gerar o danfe, tente novamente"));
}

// For a key K the name is "NFE_ENTRADA/K.xml" when the note was typed by hand and "K.xml"
// otherwise; URLAnexo turns it into the address.
QString TfrmMonitoramentoFiscal::enderecoXmlRecebida(const QString& chave, bool manual) const {
    return Local->URLAnexo((manual ? QStringLiteral("NFE_ENTRADA/") : QString()) + chave +
                           QStringLiteral(".xml"));
}

// The note's XML is fetched into a private folder of this call, under a name
// made only of the key's 44 digits, and read from there.
void TfrmMonitoramentoFiscal::danfeNotaRecebida(QTreeWidgetItem* item) {
    const QString chave = item->text(cChave).trimmed();
    // Checked first because the key becomes part of both a file name and an address.
    if (!ChaveValida(chave)) {
        Local->MSG_OK(QStringLiteral("A chave da nota %1 não é uma chave de acesso válida.")
                              .arg(item->text(cCodigo)),
                      true);
        return;
    }
    // Held in a local so that the folder object outlives the reading of the file below.
    const auto pasta = PastaTemporariaPrivada();
    const QString arquivo = pasta->filePath(chave + QStringLiteral(".xml"));
    if (!Local->BaixarArquivo(
                enderecoXmlRecebida(chave, item->data(cStatus, Papel::Manual).toInt() == 1),
                arquivo))
        return;
    MostraDanfe(LeArquivoNFeXml(arquivo));
}

void TfrmMonitoramentoFiscal::ToolButton2Click() {
    if (!Loja) {
        Local->MSG_OK(QStringLiteral("Informe uma loja para realizar a busca!"));
        iedtCdLoja->setFocus();
        return;
    }
    // The period is read from the pickers whether or not the date filter is ticked.
    const TPeriodo periodo = *Periodo->Le();
    const QDate ini = periodo.Inicio;
    const QDate fim = periodo.Fim;
    // Each branch gets the dates in its own format: yyyy-MM-dd for coupons and NFC-e, dd/MM/yyyy
    // for issued NF-e, and dots for received notes, where they serve only the suggested file name.
    switch (TipoAtual()) {
    case Tipo::Cupom:
        BaixarXMLCFe(ini.toString(QStringLiteral("yyyy-MM-dd")),
                     fim.toString(QStringLiteral("yyyy-MM-dd")));
        break;
    case Tipo::NFCe:
        BaixarXMLNFCe(ini.toString(QStringLiteral("yyyy-MM-dd")),
                      fim.toString(QStringLiteral("yyyy-MM-dd")));
        break;
    case Tipo::NFeSaida:
        BaixarXMLNFe_Saida(ini.toString(QStringLiteral("dd/MM/yyyy")),
                           fim.toString(QStringLiteral("dd/MM/yyyy")));
        break;
    case Tipo::NFeEntrada:
        BaixarXMLNFe_Entrada(ini.toString(QStringLiteral("dd.MM.yyyy")),
                             fim.toString(QStringLiteral("dd.MM.yyyy")));
        break;
    }
}

void TfrmMonitoramentoFiscal::BaixarXMLCFe(const QString& dtIni, const QString& dtFim) {
    baixaExportacao(Tipo::Cupom, dtIni, dtFim);
}
void TfrmMonitoramentoFiscal::BaixarXMLNFCe(const QString& dtIni, const QString& dtFim) {
    baixaExportacao(Tipo::NFCe, dtIni, dtFim);
}

// Waits in a local event loop, so the window keeps painting and taking clicks; callers must
// therefore block whatever may not start again meanwhile. Zero or less returns at once.
void TfrmMonitoramentoFiscal::espera(int ms) {
    if (ms <= 0) return;
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
}

// The cloud prepares the archive after the request: its state is asked again
// while it is in process, a bounded number of times, and the archive is
// fetched only once it is ready. Its entries reach the user's file only
// when every name is a coupon file's; nothing is extracted to disk.
void TfrmMonitoramentoFiscal::baixaExportacao(Tipo tipo, const QString& dtIni,
                                              const QString& dtFim) {
    ToolButton2->setEnabled(false);
    // Enables the button again on every way out, exceptions included. It stays off during the
    // waits, when a second click could otherwise start another export.
    const auto reabilita = qScopeGuard([this] { ToolButton2->setEnabled(true); });
    const QString documento =
            tipo == Tipo::Cupom ? QStringLiteral("cfesat") : QStringLiteral("nfce");
    const manager::Servicos servicos = CriaServicos();
    const manager::LojaManager loja = manager::LeLojaManager(*DM->ADOConnection1, Loja->idLoja);

    const QJsonObject inicio = servicos.IniciaExportacao(documento, loja, dtIni, dtFim);
    const QString mensagem = inicio.value(QStringLiteral("mensagem")).toString();
    // Any other message means that no export was started; it is shown as received.
    if (mensagem != EmProcessamento) {
        Local->MSG_OK(mensagem);
        return;
    }
    // Through QVariant the protocol is read whether it comes as a JSON number or as a string;
    // toString() on a JSON number would give an empty text.
    const QString protocolo = inicio.value(QStringLiteral("protocolo")).toVariant().toString();
    bool pronto = false;
    // Asks at least once, even with the limit at 0, and waits only between attempts. With 3
    // attempts and 2000 ms the questions go out at about 0, 2 and 4 seconds, with no wait after
    // the last.
    for (int i = 0; i < std::max(1, TentativasExportacao) && !pronto; ++i) {
        if (i > 0) espera(IntervaloExportacaoMs);
        const QString estado = servicos.EstadoExportacao(documento, loja, protocolo)
                                       .value(QStringLiteral("mensagem"))
                                       .toString();
        // Three outcomes: "URL" means ready, "em processamento" leads to the next attempt, and any
        // other text ends the export and is shown to the user.
        if (estado.contains(QLatin1String("URL")))
            pronto = true;
        else if (!estado.contains(QLatin1String("em processamento"))) {
            Local->MSG_OK(estado);
            return;
        }
    }
    if (!pronto) {
        Local->MSG_OK(QStringLiteral("Os arquivos ainda estão em processamento no gerenciador "
                                     "fiscal. Tente novamente em alguns minutos."));
        return;
    }

    // The user is asked for a file only once the archive is ready, so a failed export leaves no
    // question behind.
    const std::optional<QString> destino =
            PerguntaArquivoZip(NomeExportacao(tipo, Loja->nmLoja, dtIni, dtFim));
    if (!destino) {
        Local->MSG_OK(QStringLiteral("Download cancelado pelo usuário!"));
        return;
    }
    const auto pasta = PastaTemporariaPrivada();
    const QString arquivo = pasta->filePath(QStringLiteral("exportacao.zip"));
    // Outside the try, so a failed download goes up to the caller; only a ZipError becomes the
    // refusal message below.
    servicos.BaixaExportacao(documento, loja, protocolo, arquivo);
    try {
        zipfile::Writer zip(*destino);
        QSet<QString> nomes;
        CopiaArquivos(arquivo, zip, nomes, NomeArquivoCupom);
        // Closed inside the try, so that an error in finishing the file is caught before success
        // is announced.
        zip.close();
    } catch (const zipfile::ZipError& e) {
        Local->MSG_OK(QStringLiteral("O arquivo recebido do gerenciador fiscal foi recusado.\r\r") +
                              e.Message(),
                      true);
        return;
    }
    Local->MSG_OK(QStringLiteral("Download efetuado com sucesso!"));
}

void TfrmMonitoramentoFiscal::BaixarXMLNFe_Saida(const QString& dtIni, const QString& dtFim) {
    ToolButton2->setEnabled(false);
    const auto reabilita = qScopeGuard([this] { ToolButton2->setEnabled(true); });
    const manager::Servicos servicos = CriaServicos();
    const manager::LojaManager loja = manager::LeLojaManager(*DM->ADOConnection1, Loja->idLoja);
    const QStringList eventos{QStringLiteral("AUTORIZACAO"), QStringLiteral("CANCELAMENTO"),
                              QStringLiteral("INUTILIZACAO")};
    QStringList respostas;
    // One request per event, in order: respostas[i] answers eventos[i], and the names of the
    // temporary files below rely on that.
    for (const QString& evento : eventos)
        respostas << servicos.PostNuvem(QStringLiteral("nfe/exportaxml"), loja,
                                        {{QStringLiteral("dtInicial"), dtIni},
                                         {QStringLiteral("dtFinal"), dtFim},
                                         {QStringLiteral("Tipo"), evento},
                                         {QStringLiteral("Origem"), QStringLiteral("0")},
                                         {QStringLiteral("Eventos"), QStringLiteral("1")},
                                         {QStringLiteral("GerarDanfe"), QStringLiteral("0")},
                                         {QStringLiteral("Url"), QStringLiteral("1")}});
    // Ends only when none of the three events has records. With authorisations but no
    // cancellations the run goes on, and the empty reply is skipped in the loop.
    if (std::all_of(respostas.cbegin(), respostas.cend(),
                    [](const QString& r) { return r.contains(NenhumRegistro); })) {
        Local->MSG_OK(QStringLiteral("Nenhum Registro encontrado!"));
        return;
    }
    // One reply with an exception stops everything before a file is chosen, so no zip is written
    // that lacks one kind of event.
    if (std::any_of(respostas.cbegin(), respostas.cend(),
                    [](const QString& r) { return manager::RespostaExcecao(r); })) {
        Local->MSG_OK(ErroDownload, true);
        return;
    }
    const std::optional<QString> destino =
            PerguntaArquivoZip(NomeExportacao(Tipo::NFeSaida, Loja->nmLoja, dtIni, dtFim));
    if (!destino) {
        Local->MSG_OK(QStringLiteral("Download cancelado pelo usuário!"));
        return;
    }
    try {
        const auto pasta = PastaTemporariaPrivada();
        zipfile::Writer zip(*destino);
        // Shared by the three archives, so names are tracked across all events and not for each
        // archive alone.
        QSet<QString> nomes;
        for (int i = 0; i < respostas.size(); ++i) {
            // Only a reply that holds an archive address is fetched; one without records has none.
            if (!respostas[i].contains(QLatin1String(".zip"))) continue;
            // The archive's address is the reply itself; it carries no credentials.
            const QString arquivo = pasta->filePath(eventos[i] + QStringLiteral(".zip"));
            net::HttpClient http(TGeral::OpcoesRede());
            http.download(respostas[i].trimmed(), arquivo);
            CopiaArquivos(arquivo, zip, nomes, NomeArquivoNFe);
        }
        // Inside the try as well: network, archive and closing errors all lead to the same message
        // instead of the success text.
        zip.close();
    } catch (const std::exception&) {
        Local->MSG_OK(ErroDownload, true);
        return;
    }
    Local->MSG_OK(QStringLiteral("Download efetuado com sucesso!"));
}

void TfrmMonitoramentoFiscal::BaixarXMLNFe_Entrada(const QString& dtIni, const QString& dtFim) {
    // Works on the rows now on the list, with no request for the period; the two dates go only
    // into the suggested file name.
    if (lsvRegistros->topLevelItemCount() == 0) {
        Local->MSG_OK(QStringLiteral("Nenhuma nota a ser baixada!"));
        return;
    }
    const std::optional<QString> destino =
            PerguntaArquivoZip(NomeExportacao(Tipo::NFeEntrada, Loja->nmLoja, dtIni, dtFim));
    if (!destino) return;
    const auto pasta = PastaTemporariaPrivada();
    zipfile::Writer zip(*destino);
    for (int i = 0; i < lsvRegistros->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lsvRegistros->topLevelItem(i);
        // Rows whose XML is not attached are passed over without a message.
        if (item->data(cStatus, Papel::Anexo).toInt() != 1) continue;
        const QString chave = item->text(cChave).trimmed();
        try {
            // Thrown so that an invalid key takes the same way out as a failure in adding to the
            // zip. It comes before the key is used in a file name or an address.
            if (!ChaveValida(chave)) throw ivelo::Exception(QStringLiteral("chave inválida"));
            const QString nome = chave + QStringLiteral(".xml");
            const QString arquivo = pasta->filePath(nome);
            // A failed download is reported by BaixarArquivo and leaves the note out.
            if (!Local->BaixarArquivo(
                        enderecoXmlRecebida(chave, item->data(cStatus, Papel::Manual).toInt() == 1),
                        arquivo))
                continue;
            zip.addFile(nome, arquivo);
        } catch (const std::exception&) {
            // Ends the whole run and names the note by its code, unlike a failed download, which
            // skips just that note. The close() and the success message below are not reached.
            Local->MSG_OK(QStringLiteral("Não foi baixar o XML da nota ") + item->text(cCodigo),
                          true);
            return;
        }
    }
    zip.close();
    Local->MSG_OK(QStringLiteral("Arquivos baixados com sucesso!"));
}
