#include "ImportaProduto.h"
#include "core/Geral.h"
#include "core/GeralFormatacao.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace importaproduto {

const QStringList& Titulos() {
    static const QStringList t{
            QStringLiteral("NM_PRO"), QStringLiteral("PR_VND"), QStringLiteral("CD_REF"),
            QStringLiteral("CD_MAT"), QStringLiteral("NM_MAT"), QStringLiteral("CD_COR"),
            QStringLiteral("NM_COR"), QStringLiteral("NM_TAM"), QStringLiteral("PR_CST"),
            QStringLiteral("PR_SIT"), QStringLiteral("PR_ORI")};
    return t;
}

std::optional<std::vector<qsizetype>> Cabecalho(const QString& linha, QString* faltando) {
    if (linha.indexOf(QStringLiteral("NM_PRO")) < 1) return std::nullopt;
    std::vector<qsizetype> pos;
    for (const QString& t : Titulos()) {
        const qsizetype p = linha.indexOf(t);
        if (p < 0 || (!pos.empty() && p <= pos.back())) {
            if (faltando) *faltando = t;
            return std::vector<qsizetype>{};
        }
        pos.push_back(p);
    }
    return pos;
}

bool LinhaDePagina(const QString& linha) {
    return linha.contains(QStringLiteral("Data:")) && !Cabecalho(linha);
}

QString Marca(const QString& linha, const std::vector<qsizetype>& posicoes) {
    QString m = linha;
    qsizetype deslocamento = 0;
    for (qsizetype p : posicoes) {
        const qsizetype onde = p + deslocamento;
        // A short line gets its marks at its end, so it still has every field.
        if (onde > m.size()) m = m.leftJustified(onde, QLatin1Char(' '));
        m.insert(onde, QLatin1Char('|'));
        ++deslocamento;
    }
    return m;
}

QStringList Campos(const QString& marcada) {
    const importacao::Colunas c(marcada, QLatin1Char('|'));
    QStringList campos;
    for (int i = 1; i <= 12; ++i) campos << c.aparada(i);
    return campos;
}

std::optional<QString> Codigo(const QString& codigo) {
    const QString t = codigo.trimmed();
    const QString oito = t.size() == 13
                                 ? t.mid(5, 8)
                                 : TGeralFormatacao::CompletaString(t, 8, QLatin1Char('0'), false);
    for (QChar ch : oito)
        if (!ch.isDigit()) return std::nullopt;
    bool ok = false;
    const qint64 n = oito.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return QString::number(n);
}

namespace {

// Runs the line's procedure; why it refused the line, empty when it took it.
QString gravaLinha(db::StoredProc& sp, const QStringList& campos, const QString& codigo,
                   int idGrupo, bool atualiza, const std::function<void()>& reconecta) {
    sp.Parameters.Clear();
    sp.ParamByName(QStringLiteral("@idProduto")).Value = QVariant();
    sp.ParamByName(QStringLiteral("@cdProduto")).Value = codigo;
    sp.ParamByName(QStringLiteral("@cdReferencia")).Value = campos[3];
    if (!atualiza) {
        // Prices are read the Brazilian way whatever the machine's settings.
        const std::optional<Currency> venda = importacao::LeMoeda(campos[2]);
        const std::optional<Currency> custo = importacao::LeMoeda(campos[9]);
        const std::optional<qint64> situacao = importacao::LeInteiro(campos[10]);
        const std::optional<qint64> origem = importacao::LeInteiro(campos[11]);
        if (!venda || !custo) return QStringLiteral("preço inválido");
        if (*venda < Currency() || *custo < Currency()) return QStringLiteral("preço negativo");
        if ((!campos[10].isEmpty() && !situacao) || (!campos[11].isEmpty() && !origem))
            return QStringLiteral("código fiscal inválido");
        sp.ParamByName(QStringLiteral("@dsProduto")).Value = campos[1];
        sp.ParamByName(QStringLiteral("@vlVenda")).Value = venda->toVariant();
        sp.ParamByName(QStringLiteral("@vlCusto")).Value = custo->toVariant();
        sp.ParamByName(QStringLiteral("@idGrupo")).Value = idGrupo;
        sp.ParamByName(QStringLiteral("@Material")).Value = campos[5];
        sp.ParamByName(QStringLiteral("@Origem")).Value = origem ? QVariant(*origem) : QVariant();
        sp.ParamByName(QStringLiteral("@Situacao")).Value =
                situacao ? QVariant(*situacao) : QVariant();
    }
    for (int tentativa = 0;; ++tentativa) {
        sp.ParamByName(QStringLiteral("@Retorno")).Value = QVariant();
        try {
            sp.ExecProc();
            if (sp.Chave() > 0) return {};
            return atualiza ? QStringLiteral("produto não cadastrado")
                            : QStringLiteral("produto já cadastrado");
        } catch (const std::exception& e) {
            if (!TGeral::ErroNaRede(e)) return ivelo::exceptionMessage(e);
            if (tentativa > 0 || !reconecta) throw;
            reconecta();
        }
    }
}

} // namespace

TResultado Grava(db::Connection& conn, const QStringList& linhas, int idGrupo, bool atualiza,
                 qsizetype semFim, const std::function<void()>& avanca,
                 const std::function<void()>& reconecta) {
    TResultado r;
    r.Resumo.lidas = static_cast<int>(linhas.size());
    // The catalogue may have been nearly empty when the session first checked
    // a key against it.
    db::GrowthStatistics estatisticas(
            conn, {QStringLiteral("tbgProduto"), QStringLiteral("tbgMaterial")});
    db::StoredProc sp(&conn, atualiza ? QStringLiteral("SPUtbgProduto_IMPORTACAO")
                                      : QStringLiteral("SPItbgProduto_IMPORTACAO"));
    std::optional<std::vector<qsizetype>> posicoes;
    QString cabecalho;
    QStringList rejeitadas;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        if (avanca) avanca();
        if (const auto cab = Cabecalho(linha)) {
            ++r.Resumo.ignoradas;
            if (posicoes) continue; // the report repeats its titles on every page
            QString faltando;
            Cabecalho(linha, &faltando);
            if (!faltando.isEmpty()) {
                r.TituloFaltando = faltando;
                return r;
            }
            posicoes = *cab;
            cabecalho = linha;
            continue;
        }
        if (LinhaDePagina(linha) || linha.trimmed().isEmpty()) {
            ++r.Resumo.ignoradas;
            continue;
        }
        // A line before any header has no columns to be cut at: rejected as it is.
        const QString marcada = posicoes ? Marca(linha, *posicoes) : linha;
        QString motivo;
        if (!posicoes)
            motivo = QStringLiteral("linha antes do cabeçalho");
        else if (const int c = importacao::CaractereInvalido(linha); c >= 0)
            motivo = importacao::DescreveCaractereInvalido(c);
        // Every line of the report reaches its last column: a shorter one was cut.
        else if (linha.size() <= posicoes->back())
            motivo = QStringLiteral(
                             "a linha termina antes da coluna %1: linha incompleta ou cortada")
                             .arg(Titulos().last());
        // Long enough, but cut inside its last column all the same.
        else if (i == semFim)
            motivo = importacao::DefeitoLinhaSemFim();
        if (motivo.isEmpty()) {
            const QStringList campos = Campos(marcada);
            const std::optional<QString> codigo = Codigo(campos[0]);
            motivo = codigo ? gravaLinha(sp, campos, *codigo, idGrupo, atualiza, reconecta)
                            : QStringLiteral("código \"%1\" inválido").arg(campos[0]);
        }
        if (motivo.isEmpty()) {
            ++r.Resumo.gravadas;
            estatisticas.written();
        } else {
            ++r.Resumo.comErro;
            rejeitadas << marcada;
            r.Motivos << QStringLiteral("Linha %1: %2").arg(i + 1).arg(motivo);
        }
    }
    if (!rejeitadas.isEmpty()) {
        if (!cabecalho.isEmpty()) r.Log << cabecalho;
        r.Log += rejeitadas;
    }
    return r;
}

} // namespace importaproduto
