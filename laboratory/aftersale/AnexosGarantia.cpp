#include "AnexosGarantia.h"
#include "core/BuildSettings.h"
#include "core/Geral.h"
#include "core/GeralArquivos.h"
#include "platform/db/StoredProc.h"
#include "platform/net/NetError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace garantias::anexos {

namespace {

// The installation's limit for one attachment, in megabytes.
const QString ChaveTamanhoMaximo = u"AttachmentMaxMegabytes"_s;
constexpr qint64 MegabytesPadrao = 10;
constexpr int TamanhoNomeArquivo = 250;
constexpr int TamanhoCarimbo = 16; // "yyMMddhhmmsszzz-"

bool letraOuDigito(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Pictures and PDF: what the stores photograph and scan.
const QStringList& extensoesAceitas() {
    static const QStringList e{u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s,
                               u"bmp"_s, u"webp"_s, u"pdf"_s};
    return e;
}

QString tipoDaExtensao(const QString& extensao) {
    const QString e = extensao.toLower();
    return e == u"jpeg"_s ? u"jpg"_s : e;
}

// h hundredths as "#.##": no digit before the comma below 1, trailing zeros dropped.
QString centesimos(qint64 h) {
    const bool negativo = h < 0;
    const qint64 a = negativo ? -h : h;
    const qint64 inteiro = a / 100;
    const qint64 fracao = a % 100;
    QString t = inteiro == 0 ? QString() : QString::number(inteiro);
    if (fracao != 0) {
        QString f = QString::number(fracao).rightJustified(2, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0'))) f.chop(1);
        t += QLatin1Char(',') + f;
    }
    return negativo && !t.isEmpty() ? QLatin1Char('-') + t : t;
}

bool comecaCom(const QByteArray& b, const char* prefixo) {
    return b.startsWith(QByteArray(prefixo));
}

// An address's last path segment, decoded, as a bare name (may be empty).
QString ultimoSegmento(const QString& url) {
    const QString caminho = QUrl(url).path(QUrl::FullyDecoded);
    return caminho.mid(caminho.lastIndexOf(u'/') + 1);
}

QString texto(const db::ResultSet& r, int linha, int coluna) {
    return r.cell(linha, coluna).toString().trimmed();
}

void exigeHttps(const QString& url) { net::checkWebAddress(url, false); }

} // namespace

// ------------------------------------------------------------------ names and texts

QString NomeLimpo(const QString& nome, int maximo) {
    QString base = nome;
    base.replace(u'\\', u'/');
    base = base.mid(base.lastIndexOf(u'/') + 1);
    base = TGeral::TrocaCaracterEspecial(base, true);
    QString limpo;
    for (QChar c : base)
        if (letraOuDigito(c) || c == u'.' || c == u'-') limpo += c;
    while (limpo.startsWith(u'-')) limpo.remove(0, 1);
    return TGeralArquivos::NomeArquivoLimpo(limpo, maximo);
}

QString NomeArmazenado(const QDateTime& quando, const QString& arquivoLocal) {
    return quando.toString(u"yyMMddhhmmsszzz"_s) + u'-' +
           NomeLimpo(arquivoLocal, TamanhoNomeArquivo - TamanhoCarimbo);
}

QString TextoTamanho(qint64 bytes) {
    struct Unidade {
        qint64 tamanho;
        const char16_t* nome;
    };
    static constexpr Unidade unidades[] = {
            {1073741824LL, u"GB"}, {1048576LL, u"MB"}, {1024LL, u"KB"}};
    for (const Unidade& u : unidades) {
        if (bytes > u.tamanho) {
            // Rounded half up to hundredths, in whole numbers: no size is too large.
            const qint64 h = bytes / u.tamanho * 100 +
                             ((bytes % u.tamanho) * 100 + u.tamanho / 2) / u.tamanho;
            return centesimos(h) + u' ' + QString::fromUtf16(u.nome);
        }
    }
    return centesimos(bytes * 100) + u" bytes"_s;
}

QString TextoTamanhoArquivo(const QString& caminho) {
    const QFileInfo f(caminho);
    return TextoTamanho(f.exists() && f.isFile() ? f.size() : -1);
}

// ------------------------------------------------------------------ addresses

QString EnderecoPortal() { return TGeralArquivos::EnderecoPortal(); }
QString PaginaUpload() { return EnderecoPortal() + u"/adm/Upload.aspx"_s; }
QString PastaPublica() { return EnderecoPortal() + u'/' + PastaPortal; }

QString EnderecoArquivo(const QString& nmArquivo) {
    const QString nome = nmArquivo.trimmed();
    if (nome.startsWith(u"https"_s)) {
        exigeHttps(nome);
        if (QUrl(nome).scheme() != u"https"_s)
            throw ivelo::Exception(u"Endereço inválido: %1"_s.arg(nome));
        return nome;
    }
    if (!TGeralArquivos::NomeArquivoSeguro(nome))
        throw ivelo::Exception(u"Nome de arquivo inválido: %1"_s.arg(nome));
    return PastaPublica() + net::encodePathSegment(nome);
}

bool NoPortal(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const QUrl portal(EnderecoPortal());
    if (!u.isValid() || u.scheme() != u"https"_s || !u.userInfo().isEmpty() || u.host().isEmpty())
        return false;
    if (!portal.isValid() || portal.host().isEmpty()) return false;
    return u.host().compare(portal.host(), Qt::CaseInsensitive) == 0 &&
           u.port(443) == portal.port(443);
}

// ------------------------------------------------------------------ what may be attached

QString TipoDoConteudo(const QByteArray& b) {
    if (comecaCom(b, "%PDF-")) return u"pdf"_s;
    if (comecaCom(b, "\xFF\xD8\xFF")) return u"jpg"_s;
    if (comecaCom(b, "\x89PNG\r\n\x1A\n")) return u"png"_s;
    if (comecaCom(b, "GIF87a") || comecaCom(b, "GIF89a")) return u"gif"_s;
    if (comecaCom(b, "BM") && b.size() >= 14) return u"bmp"_s;
    if (comecaCom(b, "RIFF") && b.mid(8, 4) == "WEBP") return u"webp"_s;
    return {};
}

qint64 TamanhoMaximo() {
    bool ok = false;
    const qint64 mb = BuildSettings::value(ChaveTamanhoMaximo).trimmed().toLongLong(&ok);
    return (ok && mb > 0 ? mb : MegabytesPadrao) * 1048576LL;
}

std::optional<QString> Recusa(const QString& caminho) {
    const QFileInfo f(caminho);
    const QString nome = f.fileName();
    if (!f.exists() || !f.isFile()) return u"O arquivo %1 não foi encontrado."_s.arg(nome);
    if (f.size() == 0) return u"O arquivo %1 está vazio."_s.arg(nome);
    if (f.size() > TamanhoMaximo())
        return u"O arquivo %1 tem %2 e passa do limite de %3 por anexo."_s.arg(
                nome, TextoTamanho(f.size()), TextoTamanho(TamanhoMaximo()));
    const QString tipo = tipoDaExtensao(f.suffix());
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return u"O arquivo %1 não pôde ser lido."_s.arg(nome);
    if (!extensoesAceitas().contains(tipo.toLower()) || TipoDoConteudo(arquivo.read(16)) != tipo)
        return u"O arquivo %1 não é uma foto (JPG, PNG, GIF, BMP, WEBP) nem um PDF."_s.arg(nome);
    return std::nullopt;
}

// ------------------------------------------------------------------ the portal

Portal::Portal() : Portal(TGeralArquivos::OpcoesRede()) {}

Portal::Portal(const net::Options& opcoes) : m_opcoes(opcoes) { m_opcoes.allowPlainHttp = false; }

net::HttpRequest Portal::formulario(const QString& nome, const QString& operacao) const {
    if (!TGeralArquivos::NomeArquivoSeguro(nome))
        throw ivelo::Exception(u"Nome de arquivo inválido: %1"_s.arg(nome));
    net::HttpRequest r = net::HttpRequest::post(PaginaUpload());
    r.multipart << net::FormPart::field("nmArquivo", nome)
                << net::FormPart::field("dsCaminho", PastaPortal)
                << net::FormPart::field("sgOperacao", operacao);
    // The installation's portal account, when it has one (never in the code).
    r.user = BuildSettings::value(BuildSettings::PortalUser);
    if (!r.user.isEmpty()) r.password = BuildSettings::secret(BuildSettings::PortalPassword);
    return r;
}

void Portal::Envia(const QString& caminho, const QString& nome, const net::ProgressFn& progresso) {
    net::HttpRequest r = formulario(nome, u"I"_s);
    r.multipart.prepend(net::FormPart::fromFile("File", caminho, nome, "application/octet-stream"));
    r.progress = progresso;
    net::HttpClient(m_opcoes).send(r).raiseForStatus();
}

void Portal::Exclui(const QString& nome) {
    net::HttpClient(m_opcoes).send(formulario(nome, u"D"_s)).raiseForStatus();
}

void Portal::Baixa(const QString& url, const QString& destino, const net::ProgressFn& progresso) {
    // A whole address kept as a name is downloaded only from the portal itself.
    if (!NoPortal(url))
        throw ivelo::Exception(u"Endereço fora do portal: %1"_s.arg(QUrl(url).host()));
    net::Options o = m_opcoes;
    o.followRedirects = false;
    net::HttpClient(o).download(url, destino, progresso);
}

QByteArray Portal::Le(const QString& url, const net::ProgressFn& progresso) {
    if (!NoPortal(url))
        throw ivelo::Exception(u"Endereço fora do portal: %1"_s.arg(QUrl(url).host()));
    net::Options o = m_opcoes;
    o.followRedirects = false;
    net::HttpRequest r = net::HttpRequest::get(url);
    r.progress = progresso;
    const net::HttpResponse resposta = net::HttpClient(o).send(r);
    resposta.raiseForStatus();
    return resposta.body;
}

// ------------------------------------------------------------------ rows

QList<Anexo> Lista(db::Connection& conn, int idSolicitacao) {
    db::Params p;
    p.ParamByName(u"s"_s).Value = idSolicitacao;
    const db::ResultSet r =
            conn.execute(u"SELECT A.idArquivo, A.nmArquivo, A.dsTamanho, A.dtEnviado, U.nmLogin "
                         "FROM comArquivoSolicitacaoGarantia A LEFT JOIN vwUsuario U ON "
                         "U.idUsuario = A.idUsuarioEnvio "
                         "WHERE A.idSolicitacao = :s ORDER BY A.idArquivo"_s,
                         p);
    QList<Anexo> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << Anexo{r.cell(i, 0).toInt(), texto(r, i, 1), texto(r, i, 2),
                     r.cell(i, 3).toDateTime().date(), texto(r, i, 4)};
    return out;
}

std::optional<Anexo> Le(db::Connection& conn, int idSolicitacao, int idArquivo) {
    for (const Anexo& a : Lista(conn, idSolicitacao))
        if (a.idArquivo == idArquivo) return a;
    return std::nullopt;
}

// ------------------------------------------------------------------ actions

namespace {

int registra(db::Connection& conn, int idSolicitacao, int idUsuario, const QString& nome,
             const QString& tamanho) {
    db::StoredProc sp(&conn, u"SPIcomArquivoSolicitacaoGarantia"_s);
    sp.ParamByName(u"@idArquivo"_s).Direction = db::ParamDirection::InputOutput;
    sp.ParamByName(u"@nmArquivo"_s).Value = nome;
    sp.ParamByName(u"@dsTamanho"_s).Value = tamanho;
    sp.ParamByName(u"@idSolicitacao"_s).Value = idSolicitacao;
    sp.ParamByName(u"@idUsuarioEnvio"_s).Value = idUsuario;
    sp.ExecProc();
    return static_cast<int>(sp.ExigeChave(u"O anexo não pôde ser gravado na solicitação."_s));
}

void remove(db::Connection& conn, int idSolicitacao, int idArquivo) {
    db::StoredProc sp(&conn, u"SPDcomArquivoSolicitacaoGarantia"_s);
    sp.ParamByName(u"@idArquivo"_s).Value = idArquivo;
    sp.ParamByName(u"@idSolicitacao"_s).Value = idSolicitacao;
    sp.ExecProc();
    sp.ExigeAceite(u"Erro ao Excluir o Arquivo"_s);
}

} // namespace

Envio Anexa(db::Connection& conn, Portal& portal, const Agente& a, int idSolicitacao,
            const QString& caminho, const net::ProgressFn& progresso) {
    if (const std::optional<QString> motivo = Recusa(caminho)) throw ivelo::Exception(*motivo);
    Envio e;
    e.nome = NomeArmazenado(a.quando, caminho);
    e.tamanho = TextoTamanhoArquivo(caminho);
    portal.Envia(caminho, e.nome, progresso);
    try {
        e.idArquivo = registra(conn, idSolicitacao, a.idUsuario, e.nome, e.tamanho);
    } catch (const std::exception& erro) {
        // A file the database does not know would stay on the portal for good.
        QString texto = ivelo::exceptionMessage(erro);
        try {
            portal.Exclui(e.nome);
        } catch (const std::exception& falha) {
            texto += u" O arquivo %1 ficou no portal: %2"_s.arg(e.nome,
                                                                ivelo::exceptionMessage(falha));
        }
        throw ivelo::Exception(texto);
    }
    return e;
}

void Exclui(db::Connection& conn, Portal& portal, const Agente& a, int idSolicitacao,
            int idArquivo) {
    if (!a.possui || !a.possui(OpExcluir))
        throw ivelo::Exception(u"Sem permissão para excluir anexos da solicitação!"_s);
    // The name deleted is the row's, read for this request: never a name
    // from the screen, never a file of another request.
    const std::optional<Anexo> anexo = Le(conn, idSolicitacao, idArquivo);
    if (!anexo) throw ivelo::Exception(u"O anexo não pertence a esta solicitação."_s);
    if (!anexo->nmArquivo.startsWith(u"https"_s)) portal.Exclui(anexo->nmArquivo);
    remove(conn, idSolicitacao, idArquivo);
}

QString Baixa(Portal& portal, const QString& nmArquivo, const QString& pasta,
              const QDateTime& quando, const std::function<bool(const QString&)>& substitui,
              const net::ProgressFn& progresso) {
    const QString nome = nmArquivo.trimmed();
    const QString url = EnderecoArquivo(nome);
    const QDir dir(pasta);
    if (!dir.exists()) throw ivelo::Exception(u"A pasta %1 não existe."_s.arg(pasta));
    const QString base = nome.startsWith(u"https"_s) ? quando.toString(u"yyMMddhhmmsszzz"_s)
                                                     : TGeralArquivos::NomeArquivoLimpo(nome, 200);
    // Received under a name of our own first: the extension comes from what arrived.
    const QString parcial =
            dir.absoluteFilePath(u"."_s + quando.toString(u"yyMMddhhmmsszzz"_s) + u".parcial"_s);
    portal.Baixa(url, parcial, progresso);
    QString extensao;
    if (nome.startsWith(u"https"_s)) {
        QFile f(parcial);
        if (f.open(QIODevice::ReadOnly)) extensao = TipoDoConteudo(f.read(16));
        if (extensao.isEmpty()) {
            const QString pelaUrl =
                    tipoDaExtensao(QFileInfo(NomeLimpo(ultimoSegmento(url))).suffix());
            if (extensoesAceitas().contains(pelaUrl)) extensao = pelaUrl;
        }
    }
    const QString destino =
            dir.absoluteFilePath(extensao.isEmpty() ? base : base + u'.' + extensao);
    // The name is cleaned, so it cannot climb out; the check says so for good.
    if (QFileInfo(destino).absolutePath() != dir.absolutePath()) {
        QFile::remove(parcial);
        throw ivelo::Exception(u"Nome de arquivo inválido: %1"_s.arg(nome));
    }
    if (QFileInfo::exists(destino) || QFileInfo(destino).isSymLink()) {
        if (!substitui || !substitui(destino)) {
            QFile::remove(parcial);
            return {};
        }
        if (!QFile::remove(destino)) {
            QFile::remove(parcial);
            throw ivelo::Exception(u"Não foi possível substituir o arquivo %1."_s.arg(destino));
        }
    }
    if (!QFile::rename(parcial, destino)) {
        QFile::remove(parcial);
        throw ivelo::Exception(u"Não foi possível gravar o arquivo %1."_s.arg(destino));
    }
    return destino;
}

} // namespace garantias::anexos
