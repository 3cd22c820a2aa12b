#include "IBPT.h"
#include "core/BuildSettings.h"
#include "core/GeralArquivos.h"
#include "platform/db/Connection.h"
#include "platform/net/HttpClient.h"

#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>

namespace ibpt {

namespace {

// A reply's amount: a point as decimal separator. Anything else (empty, a
// comma, letters) is not an answer the document can print.
Currency valorResposta(const QString& texto) {
    Currency c;
    if (!Currency::parse(texto.trimmed(), c)) throw ErroIBPT();
    return c;
}

QString encoda(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); }

} // namespace

QString TextoValor(Currency valor) {
    QString t = valor.toPlainString(4);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}

QString EnderecoConsulta(const QString& base, const ProdutoIBPT& p) {
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    // Built by hand to keep the service's key order and to encode every
    // value the same way (QUrlQuery leaves some reserved characters as they are).
    const QList<QPair<QString, QString>> chaves{
            {QStringLiteral("token"), p.token},
            {QStringLiteral("cnpj"), p.cnpj},
            {QStringLiteral("codigo"), p.ncm},
            {QStringLiteral("uf"), p.uf},
            {QStringLiteral("ex"), QStringLiteral("0")},
            {QStringLiteral("descricao"), p.descricao},
            {QStringLiteral("unidadeMedida"), QStringLiteral("UN")},
            {QStringLiteral("valor"), TextoValor(p.valor)},
            {QStringLiteral("gtin"), p.codigo}};
    QStringList partes;
    for (const auto& [k, v] : chaves) partes << k + QLatin1Char('=') + encoda(v.trimmed());
    return b + QStringLiteral("/api/v1/produtos?") + partes.join(QLatin1Char('&'));
}

TImpIBPT LeResposta(const QByteArray& xml) {
    TImpIBPT r;
    QXmlStreamReader leitor(xml);
    int nivel = 0;
    int nivelProduto = 0; // depth of the ProdutoDTO element, 0 while outside it
    bool achou = false;
    QString nacional, estadual, municipal;
    while (!leitor.atEnd()) {
        leitor.readNext();
        switch (leitor.tokenType()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Nothing the service sends needs a DTD or entities of its own.
            throw ErroIBPT();
        case QXmlStreamReader::StartElement: {
            ++nivel;
            const QStringView nome = leitor.name();
            if (!achou && nivel <= 2 && nome == QLatin1String("ProdutoDTO")) {
                achou = true;
                nivelProduto = nivel;
            } else if (nivelProduto > 0 && nivel == nivelProduto + 1) {
                const QString nomeCampo = nome.toString();
                const QString texto =
                        leitor.readElementText(QXmlStreamReader::IncludeChildElements);
                --nivel; // readElementText consumed the end of the element
                if (nomeCampo == QLatin1String("ValorTributoNacional"))
                    nacional = texto;
                else if (nomeCampo == QLatin1String("ValorTributoEstadual"))
                    estadual = texto;
                else if (nomeCampo == QLatin1String("ValorTributoMunicipal"))
                    municipal = texto;
                else if (nomeCampo == QLatin1String("Fonte"))
                    r.Fonte = texto.trimmed();
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (nivel == nivelProduto) nivelProduto = 0;
            --nivel;
            break;
        default: break;
        }
    }
    if (leitor.hasError() || !achou) throw ErroIBPT();
    r.vlNacional = valorResposta(nacional);
    r.vlEstadual = valorResposta(estadual);
    r.vlMunicipal = valorResposta(municipal);
    r.Sucesso = true;
    return r;
}

TImpIBPT Consulta(const ProdutoIBPT& p, const QString& base) {
    const QString endereco = base.isEmpty() ? BuildSettings::value(ChaveEndereco).trimmed() : base;
    if (endereco.isEmpty()) throw ErroIBPT();
    net::Options opcoes = TGeralArquivos::OpcoesRede();
    // The token travels in the address: never over plain http.
    opcoes.allowPlainHttp = false;
    QByteArray corpo;
    try {
        net::HttpClient http(opcoes);
        const net::HttpResponse resposta = http.get(EnderecoConsulta(endereco, p));
        resposta.raiseForStatus();
        corpo = resposta.body;
    } catch (const std::exception&) {
        throw ErroIBPT();
    }
    return LeResposta(corpo);
}

Currency Percentual(Currency valor, Currency taxa) { return valor.percent(taxa, 4); }

bool ConsultaOnLine(db::Connection& conn) {
    const QVariant v = conn.scalar(
            QStringLiteral("SELECT vlBoolean FROM tbgParametro WHERE idParametro = 51"));
    return !v.isNull() && v.toInt() != 0;
}

QString FonteTabela() {
    // A document must always name a source: the table's own publisher when
    // the installation says which, the institute otherwise.
    const QString fonte = BuildSettings::value(ChaveFonteTabela).trimmed();
    return fonte.isEmpty() ? FonteTabelaPadrao : fonte;
}

TImpIBPT EstimaPelaTabela(db::Connection& conn, const QString& ncm, int idEstado, Currency valor) {
    TImpIBPT r;
    r.Fonte = FonteTabela();
    r.Sucesso = true;
    db::Params p;
    p.ParamByName(QStringLiteral("ncm")).Value = ncm.trimmed();
    p.ParamByName(QStringLiteral("uf")).Value = idEstado;
    const QString agora = conn.dialect().now();
    const db::ResultSet linhas = conn.execute(
            QStringLiteral("SELECT nacionalfederal, estadual, municipal FROM dbIBPT.TabelaIBPT "
                           "WHERE codigo = :ncm AND idEstado = :uf AND vigenciainicio <= ") +
                    agora + QStringLiteral(" AND vigenciafim > ") + agora +
                    QStringLiteral(" ORDER BY vigenciainicio DESC, idTabelaIBPT DESC LIMIT 1"),
            p);
    if (linhas.rowCount() == 0) return r;
    r.vlNacional = Percentual(valor, Currency::fromVariant(linhas.cell(0, 0)));
    r.vlEstadual = Percentual(valor, Currency::fromVariant(linhas.cell(0, 1)));
    r.vlMunicipal = Percentual(valor, Currency::fromVariant(linhas.cell(0, 2)));
    return r;
}

EstimativaDocumento::EstimativaDocumento(db::Connection& conn)
    : EstimativaDocumento(conn, ConsultaOnLine(conn)) {}

EstimativaDocumento::EstimativaDocumento(db::Connection& conn, bool onLine)
    : m_conn(conn), m_onLine(onLine) {}

TImpIBPT EstimativaDocumento::Item(const ProdutoIBPT& p, int idEstado) {
    const TImpIBPT r = m_onLine ? Consulta(p) : EstimaPelaTabela(m_conn, p.ncm, idEstado, p.valor);
    m_federal += r.vlNacional;
    m_estadual += r.vlEstadual;
    m_municipal += r.vlMunicipal;
    if (m_onLine) m_fonte = r.Fonte;
    return r;
}

QString EstimativaDocumento::Fonte() const { return m_onLine ? m_fonte : FonteTabela(); }

} // namespace ibpt
