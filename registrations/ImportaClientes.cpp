#include "ImportaClientes.h"
#include "core/Geral.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"

namespace importaclientes {

namespace {
constexpr int CamposCliente = 15;
} // namespace

TCodigos::TCodigos(const QStringList& linhas) : m_linhas(linhas) {
    // One pass over the file: every look-up after it costs the same however
    // long the file and wherever the name stands in it.
    for (qsizetype i = 0; i < m_linhas.size(); ++i)
        m_porNome[importacao::Colunas(m_linhas[i], QLatin1Char(';')).aparada(3)].push_back(i);
}

std::optional<qint64> TCodigos::Tira(const QString& nome) {
    const auto it = m_porNome.find(nome);
    if (it == m_porNome.end() || it->empty()) return std::nullopt;
    const qsizetype linha = it->front();
    it->pop_front();
    QString cd = importacao::Colunas(m_linhas[linha], QLatin1Char(';'))[1];
    cd.remove(QLatin1Char('-'));
    return importacao::LeInteiro(cd);
}

TResultado Grava(db::Connection& conn, const QStringList& linhas, TCodigos* codigos,
                 const TParametros& p, const std::function<void()>& avanca,
                 const std::function<void()>& reconecta) {
    TResultado r;
    r.Resumo.lidas = static_cast<int>(linhas.size());
    if (!linhas.isEmpty()) {
        r.Log << linhas.first();
        ++r.Resumo.ignoradas;
        if (avanca) avanca();
    }
    // The registry may have been nearly empty when the session first checked
    // a person's key against it.
    db::GrowthStatistics estatisticas(
            conn, {QStringLiteral("tbgPessoa"), QStringLiteral("tbgPessoaFisica"),
                   QStringLiteral("tbgPessoaJuridica"), QStringLiteral("tbgCidade"),
                   QStringLiteral("tbgBairro"), QStringLiteral("tbgLogradouro"),
                   QStringLiteral("tbgImportacaoChave")});
    db::StoredProc sp(&conn, QStringLiteral("SPItbgClliente_IMPORTACAO2"));
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        if (avanca) avanca();
        if (linha.trimmed().isEmpty()) {
            ++r.Resumo.ignoradas;
            continue;
        }
        const QStringList campos = linha.split(QLatin1Char('|'));
        // Fifteen fields, each ended by "|".
        bool ok = campos.size() > CamposCliente;
        const int numero = static_cast<int>(i) + 1;
        QString motivo;
        if (const int invalido = importacao::CaractereInvalido(linha); invalido >= 0) {
            motivo = importacao::DescreveCaractereInvalido(invalido);
            ok = false;
        } else if (!ok) {
            motivo = QStringLiteral(
                             "a linha tem %1 campos e o leiaute %2: linha incompleta ou cortada")
                             .arg(campos.size() - 1)
                             .arg(CamposCliente);
        }
        std::optional<qint64> codigo;
        if (ok && codigos) {
            codigo = codigos->Tira(campos[0].trimmed());
            ok = codigo.has_value();
        }
        if (ok) {
            const auto campo = [&campos](int n) {
                return TGeral::RetornaNulo(QVariant(campos[n - 1].trimmed()));
            };
            const bool fisica = campos[2].trimmed() == QLatin1String("F");
            // A CNPJ may carry letters (alphanumeric CNPJs); a CPF is digits.
            const QString documento =
                    fisica ? TGeral::RetornaNumeros(campos[3]) : TGeral::LimpaCNPJ(campos[3]);
            const bool documentoValido =
                    fisica ? TGeral::ValidaCPF(documento) : TGeral::ValidaCNPJ(documento);
            sp.ParamByName(QStringLiteral("@cdPessoa")).Value =
                    p.GeraCodigo || !codigo ? QVariant() : TGeral::RetornaNulo(QVariant(*codigo));
            sp.ParamByName(QStringLiteral("@nmRazaoSocial")).Value = campo(1);
            sp.ParamByName(QStringLiteral("@nmFantasia")).Value = campo(2);
            sp.ParamByName(QStringLiteral("@Tipo")).Value = campo(3);
            sp.ParamByName(QStringLiteral("@cdCPFCNPJ")).Value =
                    documentoValido ? QVariant(documento) : QVariant();
            sp.ParamByName(QStringLiteral("@cdRG")).Value = TGeral::ApenasNumeros(campos[4]);
            sp.ParamByName(QStringLiteral("@flMasculino")).Value =
                    campos[5].trimmed() == QLatin1String("M");
            sp.ParamByName(QStringLiteral("@cdCEP")).Value = campo(7);
            sp.ParamByName(QStringLiteral("@dsLogradouro")).Value = campo(8);
            sp.ParamByName(QStringLiteral("@nnEndereco")).Value = campo(9);
            sp.ParamByName(QStringLiteral("@dsComplemento")).Value = campo(10);
            sp.ParamByName(QStringLiteral("@nmBairro")).Value = campo(11);
            sp.ParamByName(QStringLiteral("@nmCidade")).Value = campo(12);
            sp.ParamByName(QStringLiteral("@sgEstado")).Value = campo(13);
            sp.ParamByName(QStringLiteral("@cdTelefoneC1")).Value = campo(14);
            sp.ParamByName(QStringLiteral("@cdTelefoneC2")).Value = campo(15);
            sp.ParamByName(QStringLiteral("@dsChaveImportacao")).Value =
                    p.DigestArquivo + QStringLiteral(":") + QString::number(numero);
            for (int tentativa = 0;; ++tentativa) {
                sp.ParamByName(QStringLiteral("@idPessoa")).Value = QVariant();
                sp.ParamByName(QStringLiteral("@Retorno")).Value = QVariant();
                try {
                    sp.ExecProc();
                    // The new customer's key; a row without one is not counted as written.
                    ok = sp.Chave() > 0;
                    break;
                } catch (const std::exception& e) {
                    if (TGeral::ErroNaRede(e) && tentativa == 0 && reconecta) {
                        reconecta();
                        continue;
                    }
                    if (TGeral::ErroNaRede(e)) throw;
                    motivo = ivelo::exceptionMessage(e);
                    ok = false;
                    break;
                }
            }
        }
        if (ok) {
            ++r.Resumo.gravadas;
            estatisticas.written();
        } else {
            r.Log << linha;
            r.Motivos << QStringLiteral("Linha %1: %2")
                                 .arg(numero)
                                 .arg(motivo.isEmpty() ? QStringLiteral("código do cliente não "
                                                                        "encontrado no arquivo 2")
                                                       : motivo);
            ++r.Resumo.comErro;
        }
    }
    return r;
}

} // namespace importaclientes
