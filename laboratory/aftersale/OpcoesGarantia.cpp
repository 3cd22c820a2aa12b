#include "OpcoesGarantia.h"
#include "ImpressosGarantia.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ufrmSimples.h"
#include "fiscal/manager/CFe.h"
#include "platform/db/Params.h"
#include "platform/nfe/ChaveNFe.h"
#include "platform/nfe/Danfe.h"
#include "platform/os/PrivateFiles.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace garantias {

namespace {
const QString NenhumRegistro = u"Nenhum registro selecionado!"_s;
// Manual supplier notes keep their XML in this folder of the attachments.
const QString PastaNotasManuais = u"NFE_ENTRADA/"_s;
} // namespace

// ------------------------------------------------------------------ fiscal document

namespace docfiscal {

std::optional<QUrl> EnderecoDocumento(const QString& resposta) {
    const QUrl u(resposta.trimmed(), QUrl::StrictMode);
    if (!u.isValid() || u.scheme() != u"https"_s || u.host().isEmpty() || !u.userInfo().isEmpty())
        return std::nullopt;
    return u;
}

QString CaminhoXml(const QString& chave) {
    if (!ValidarChaveNFe(chave))
        throw ivelo::Exception(u"A chave de acesso da nota não é válida: %1"_s.arg(chave));
    QString base = Local->PastaTemporaria;
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString pasta = QDir(base).filePath(u"NFeXml"_s);
    // Only its user reads the notes kept here.
    if (!os::makePrivatePath(pasta))
        throw ivelo::Exception(u"Não foi possível criar a pasta %1."_s.arg(pasta));
    return QDir(pasta).filePath(chave + u".xml"_s);
}

NFeXml XmlNota(const QString& chave, bool manual, const std::function<bool(const QString&)>& existe,
               const std::function<bool(const QString&, const QString&)>& baixa) {
    const QString caminho = CaminhoXml(chave);
    const QFileInfo copia(caminho);
    if (!copia.exists() || copia.size() == 0) {
        const QString nome = chave + u".xml"_s;
        QStringList enderecos{Local->URLAnexo(nome), Local->URLAnexo(PastaNotasManuais + nome)};
        if (manual) std::swap(enderecos[0], enderecos[1]);
        QString endereco;
        for (const QString& e : enderecos)
            if (existe(e)) {
                endereco = e;
                break;
            }
        if (endereco.isEmpty())
            throw ivelo::Exception(u"O XML da nota %1 não está no portal."_s.arg(chave));
        if (!baixa(endereco, caminho)) throw EAbort();
    }
    try {
        NFeXml nota = LeArquivoNFeXml(caminho);
        if (nota.chave != chave)
            throw ivelo::Exception(u"O arquivo XML não é o da nota selecionada."_s);
        return nota;
    } catch (...) {
        // A copy that is not the note is never read again.
        QFile::remove(caminho);
        throw;
    }
}

} // namespace docfiscal

// ------------------------------------------------------------------ menu

TOpcoesGarantia::TOpcoesGarantia(QWidget* form) : QObject(form), m_form(form) {
    setObjectName(u"OpcoesGarantia"_s);
    BaixaDanfe = [this](int idVenda) {
        if (!m_cfe) m_cfe = std::make_unique<manager::TCFe>();
        return m_cfe->BaixaDanfe(idVenda);
    };
    AbreEndereco = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    MostraDanfe = [form](const NFeXml& nota) {
        TDanfe danfe(nota);
        danfe.Visualiza(form);
    };
    auto acao = [this](const char* nome, const QString& texto, void (TOpcoesGarantia::*metodo)()) {
        auto* a = new QAction(texto, this);
        a->setObjectName(QLatin1String(nome));
        connect(a, &QAction::triggered, this, [this, metodo] {
            try {
                (this->*metodo)();
            } catch (const std::exception& e) {
                TfrmSimples::TrataExcecao(e);
            }
        });
        return a;
    };
    actComprovanteSolicitacao = acao("ComprovanteSolicitacao1", u"Comprovante Solicitação"_s,
                                     &TOpcoesGarantia::ComprovanteSolicitacao);
    actEnvioAssistencia = acao("EnvioparaAssistencia1", u"Envio para Assistência"_s,
                               &TOpcoesGarantia::EnvioAssistencia);
    actComprovanteGarantia = acao("ComprovantedeFornecimentodeGarantia1",
                                  u"Comprovante de Fornecimento de Garantia"_s,
                                  &TOpcoesGarantia::ComprovanteGarantia);
    actDocFiscal = acao("DocFiscal1", u"Doc. Fiscal"_s, &TOpcoesGarantia::DocFiscal);
    TGeral::setTag(actDocFiscal, OpDocumentoFiscal);
}

TOpcoesGarantia::~TOpcoesGarantia() = default;

void TOpcoesGarantia::AdicionaA(QMenu* menu) {
    const QList<QAction*> existentes = menu->actions();
    QAction* antes = existentes.isEmpty() ? nullptr : existentes.first();
    menu->insertActions(antes, {actComprovanteSolicitacao, actEnvioAssistencia,
                                actComprovanteGarantia, actDocFiscal});
}

std::optional<SolicitacaoAtual> TOpcoesGarantia::atual() const {
    if (!Atual) return std::nullopt;
    std::optional<SolicitacaoAtual> a = Atual();
    if (a && a->idSolicitacao <= 0) return std::nullopt;
    return a;
}

void TOpcoesGarantia::ComprovanteSolicitacao() {
    const std::optional<SolicitacaoAtual> a = atual();
    if (!a) return;
    impressos::PreparaComprovanteSolicitacao(frxReport, *DM->ADOConnection1, a->idSolicitacao,
                                             Local->DataServidor().date());
    frxReport.showPreview();
}

void TOpcoesGarantia::EnvioAssistencia() {
    const std::optional<SolicitacaoAtual> a = atual();
    if (!a) return;
    impressos::PreparaSolicitacaoAssistencia(frxReport, *DM->ADOConnection1, a->idSolicitacao,
                                             Local->DataServidor().date());
    frxReport.showPreview();
}

void TOpcoesGarantia::ComprovanteGarantia() {
    const std::optional<SolicitacaoAtual> a = atual();
    if (!a) return;
    impressos::PreparaComprovanteGarantia(frxReport, *DM->ADOConnection1, a->idSolicitacao);
    frxReport.showPreview();
}

void TOpcoesGarantia::DocFiscal() {
    if (!Local->PossuiOperacao(OpDocumentoFiscal)) {
        Local->MSG_OK(u"Sem permissão para ver o documento fiscal da solicitação!"_s, true);
        return;
    }
    const std::optional<SolicitacaoAtual> a = Atual ? Atual() : std::nullopt;
    if (a && a->idTipoSolicitacao == TipoSolicitacaoVenda) {
        if (a->idVenda <= 0)
            Local->MSG_OK(NenhumRegistro);
        else
            documentoCupom(a->idVenda);
        return;
    }
    if (!a || a->idNota <= 0)
        Local->MSG_OK(NenhumRegistro);
    else
        documentoNota(a->idNota);
}

// The reply is opened only as an https address, by the desktop's handler of
// addresses; anything else the cloud answers is shown as its message.
void TOpcoesGarantia::documentoCupom(int idVenda) {
    const QString resposta = BaixaDanfe(idVenda);
    if (const std::optional<QUrl> endereco = docfiscal::EnderecoDocumento(resposta)) {
        if (!AbreEndereco(*endereco))
            Local->MSG_OK(u"Não foi possível abrir o documento fiscal: %1"_s.arg(endereco->host()),
                          true);
        return;
    }
    if (resposta.contains(u"http"_s, Qt::CaseInsensitive))
        Local->MSG_OK(
                u"O documento fiscal não foi aberto: o endereço recebido não é um endereço https."_s,
                true);
    else
        Local->MSG_OK(resposta);
}

void TOpcoesGarantia::documentoNota(int idNota) {
    db::Params p;
    p.ParamByName(u"n"_s).Value = idNota;
    const db::ResultSet r = DM->ADOConnection1->execute(
            u"SELECT chNota, flManual FROM fisNotaFiscal WHERE idNota = :n"_s, p);
    if (r.rowCount() == 0) {
        Local->MSG_OK(NenhumRegistro);
        return;
    }
    const NFeXml nota = docfiscal::XmlNota(
            r.cell(0, 0).toString().trimmed(), r.cell(0, 1).toInt() != 0,
            [](const QString& url) { return Local->ExisteArquivo(url); },
            [](const QString& url, const QString& caminho) {
                return Local->BaixarArquivo(url, caminho);
            });
    MostraDanfe(nota);
}

} // namespace garantias
