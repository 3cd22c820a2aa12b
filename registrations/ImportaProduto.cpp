#include "ImportaProduto.h"
#include "core/GeralFormatacao.h"
#include "ImportacaoLegado.h"

namespace importaproduto {

const QStringList& Titulos() {
    static const QStringList t{QStringLiteral("NM_PRO"), QStringLiteral("PR_VND"), QStringLiteral("CD_REF"), QStringLiteral("CD_MAT"),
                               QStringLiteral("NM_MAT"), QStringLiteral("CD_COR"), QStringLiteral("NM_COR"), QStringLiteral("NM_TAM"),
                               QStringLiteral("PR_CST"), QStringLiteral("PR_SIT"), QStringLiteral("PR_ORI")};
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

bool LinhaDePagina(const QString& linha) { return linha.contains(QStringLiteral("Data:")) && !Cabecalho(linha); }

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
    const QString oito = t.size() == 13 ? t.mid(5, 8) : TGeralFormatacao::CompletaString(t, 8, QLatin1Char('0'), false);
    for (QChar ch : oito)
        if (!ch.isDigit()) return std::nullopt;
    bool ok = false;
    const qint64 n = oito.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return QString::number(n);
}

} // namespace importaproduto
