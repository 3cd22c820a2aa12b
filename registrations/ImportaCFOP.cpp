#include "ImportaCFOP.h"
#include "ImportacaoLegado.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <QStringDecoder>

namespace {

constexpr int TamanhoDescricaoCFOP = 250;

struct LinhaCFOP {
    int linha = 0;
    QString codigo;
    QString descricao;
};

// The ";"-separated fields of one line; a field may be enclosed in double
// quotes, with a quote inside written twice. False when a quote is left open.
bool separaCamposCFOP(const QString& linha, QStringList& campos) {
    campos.clear();
    QString atual;
    bool entreAspas = false;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar ch = linha[i];
        if (entreAspas) {
            if (ch != QLatin1Char('"'))
                atual += ch;
            else if (i + 1 < linha.size() && linha[i + 1] == QLatin1Char('"')) {
                atual += ch;
                ++i;
            } else {
                entreAspas = false;
            }
        } else if (ch == QLatin1Char(';')) {
            campos << atual;
            atual.clear();
        } else if (ch == QLatin1Char('"') && atual.trimmed().isEmpty()) {
            atual.clear();
            entreAspas = true;
        } else {
            atual += ch;
        }
    }
    campos << atual;
    return !entreAspas;
}

// "5102" or "5.102" as the four digits; empty when it is no CFOP.
QString normalizaCodigoCFOP(QString codigo) {
    codigo = codigo.trimmed();
    if (codigo.size() == 5 && codigo[1] == QLatin1Char('.')) codigo.remove(1, 1);
    if (codigo.size() != 4) return {};
    for (QChar c : codigo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    const QChar grupo = codigo[0];
    if (grupo == QLatin1Char('0') || grupo == QLatin1Char('4') || grupo > QLatin1Char('7'))
        return {};
    return codigo;
}

// Every line checked; the codes to write, or the reasons for refusing the file.
QList<LinhaCFOP> leLinhasCFOP(const QString& texto, QStringList& erros) {
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList linhas = t.split(QLatin1Char('\n'));
    QList<LinhaCFOP> out;
    QHash<QString, int> vistos;
    bool primeira = true;
    QStringList campos;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const int numero = static_cast<int>(i) + 1;
        if (linhas[i].trimmed().isEmpty()) continue;
        if (const int c = importacao::CaractereInvalido(linhas[i]); c >= 0) {
            erros << QStringLiteral("Linha %1: %2.")
                             .arg(numero)
                             .arg(importacao::DescreveCaractereInvalido(c));
            primeira = false;
            continue;
        }
        if (!separaCamposCFOP(linhas[i], campos)) {
            erros << QStringLiteral("Linha %1: aspas sem fechamento.").arg(numero);
            primeira = false;
            continue;
        }
        const QString primeiroCampo = campos[0].trimmed();
        if (primeira) {
            primeira = false;
            // A header: its first field does not start with a digit.
            if (primeiroCampo.isEmpty() || primeiroCampo[0] < QLatin1Char('0') ||
                primeiroCampo[0] > QLatin1Char('9'))
                continue;
        }
        const QString codigo = normalizaCodigoCFOP(primeiroCampo);
        if (codigo.isEmpty()) {
            erros << QStringLiteral("Linha %1: código \"%2\" inválido: o CFOP tem quatro dígitos, "
                                    "o primeiro 1, 2, 3, 5, 6 ou 7.")
                             .arg(numero)
                             .arg(primeiroCampo);
            continue;
        }
        const QString descricao = campos.size() > 1 ? campos[1].trimmed() : QString();
        if (descricao.isEmpty()) {
            erros << QStringLiteral("Linha %1: falta a descrição do CFOP %2.")
                             .arg(numero)
                             .arg(codigo);
            continue;
        }
        if (descricao.size() > TamanhoDescricaoCFOP) {
            erros << QStringLiteral("Linha %1: a descrição do CFOP %2 passa de %3 caracteres.")
                             .arg(numero)
                             .arg(codigo)
                             .arg(TamanhoDescricaoCFOP);
            continue;
        }
        if (const auto v = vistos.constFind(codigo); v != vistos.constEnd()) {
            erros << QStringLiteral("Linha %1: o CFOP %2 já está na linha %3.")
                             .arg(numero)
                             .arg(codigo)
                             .arg(*v);
            continue;
        }
        vistos.insert(codigo, numero);
        out << LinhaCFOP{numero, codigo, descricao};
    }
    if (erros.isEmpty() && out.isEmpty())
        erros << QStringLiteral("Nenhum CFOP encontrado no arquivo.");
    return out;
}

db::Params valoresCFOP(std::initializer_list<std::pair<QString, QVariant>> v) {
    db::Params p;
    for (const auto& [nome, valor] : v) p.ParamByName(nome).Value = valor;
    return p;
}

} // namespace

TResultadoImportacaoCFOP ImportaCFOP(db::Connection& conn, const QByteArray& conteudo) {
    TResultadoImportacaoCFOP r;
    const QString texto = importacao::DecodificaTexto(conteudo, r.Erros);
    if (!r.Erros.isEmpty()) return r;
    const QList<LinhaCFOP> linhas = leLinhasCFOP(texto, r.Erros);
    if (!r.Erros.isEmpty()) return r;

    db::TransactionGuard tx(conn);
    // The sender kind follows the code's first digit: 1 and 5 inside the
    // state, 2 and 6 other states, 3 and 7 abroad.
    QHash<int, QVariant> remetentes;
    for (int cd = 1; cd <= 3; ++cd) {
        const QVariant id = conn.scalar(
                QStringLiteral(
                        "SELECT idRemetenteCFOP FROM fisRemetenteCFOP WHERE cdRemetenteCFOP = :cd"),
                valoresCFOP({{QStringLiteral("cd"), cd}}));
        if (id.isNull()) {
            r.Erros << QStringLiteral(
                               "O tipo de remetente %1 não está cadastrado em fisRemetenteCFOP.")
                               .arg(cd);
            return r;
        }
        remetentes.insert(cd, id);
    }
    for (const LinhaCFOP& l : linhas) {
        const db::ResultSet atual = conn.execute(
                QStringLiteral("SELECT idCFOP, dsCFOP FROM fisCFOP WHERE cdCFOP = :cd") +
                        conn.dialect().forUpdate(),
                valoresCFOP({{QStringLiteral("cd"), l.codigo}}));
        if (atual.rowCount() > 0) {
            if (atual.cell(0, 1).toString().trimmed() == l.descricao) {
                ++r.Inalterados;
                continue;
            }
            conn.ExecSQL(QStringLiteral("UPDATE fisCFOP SET dsCFOP = :ds WHERE idCFOP = :id"),
                         valoresCFOP({{QStringLiteral("ds"), l.descricao},
                                      {QStringLiteral("id"), atual.cell(0, 0)}}));
            ++r.Alterados;
            continue;
        }
        const int grupo = l.codigo[0].digitValue();
        const bool entrada = grupo <= 3;
        conn.ExecSQL(
                QStringLiteral("INSERT INTO fisCFOP (cdCFOP, dsCFOP, idRemetenteCFOP, flEntrada, "
                               "flDevolucao, flDesativado) "
                               "VALUES (:cd, :ds, :rem, :ent, 0, 0)"),
                valoresCFOP({{QStringLiteral("cd"), l.codigo},
                             {QStringLiteral("ds"), l.descricao},
                             {QStringLiteral("rem"), remetentes.value(entrada ? grupo : grupo - 4)},
                             {QStringLiteral("ent"), entrada ? 1 : 0}}));
        ++r.Incluidos;
    }
    tx.Commit();
    return r;
}

TResultadoImportacaoCFOP ImportaArquivoCFOP(db::Connection& conn, const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        TResultadoImportacaoCFOP r;
        r.Erros << QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                           .arg(caminho, f.errorString());
        return r;
    }
    return ImportaCFOP(conn, f.readAll());
}
