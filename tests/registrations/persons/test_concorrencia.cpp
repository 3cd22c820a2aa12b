// Codes the procedures give out stay distinct when several clients insert at
// the same moment (each with its own connection, as separate workstations).
#include "Concurrently.h"
#include "PersonsTest.h"

#include <QSet>

// Lets several clients insert persons or suppliers in parallel through stored procedures, then
// checks that the codes found in the database are positive and unrepeated. Each test hands
// `codigos` an insert lambda and a query: the lambda runs on a client's own connection, and the
// query runs on the fixture's connection once the inserts are over. The lambdas throw when a
// procedure returns no positive value. The resulting list goes to `semRepeticao`, which also knows
// how many codes to expect.
class CodigosConcorrentes : public PersonsTest {
protected:
    static constexpr int Clientes = 6;
    static constexpr int Rodadas = 8;

    // Runs `insere` from every client, each round in its own transaction, and
    // returns the codes of `coluna` of `tabela` afterwards.
    QList<int> codigos(const std::function<void(db::Connection&, int cliente, int rodada)>& insere,
                       const QString& sql) {
        // One `insere` serves all clients, so it must work only with the connection and indexes it
        // is given. Both lambdas capture nothing for that reason.
        const QStringList erros =
                runConcurrently(settings, Clientes, [&](db::Connection& c, int i) {
                    for (int r = 0; r < Rodadas; ++r) insere(c, i, r);
                });
        // Reported before the codes are read, so a failed insert shows its own message and not
        // just a short list.
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        const db::ResultSet rs = conn().execute(sql);
        QList<int> out;
        for (int i = 0; i < rs.rowCount(); ++i) out << rs.cell(i, 0).toInt();
        return out;
    }

    static void semRepeticao(const QList<int>& lista) {
        // The count is exact, 6 clients times 8 rounds = 48, so the query must not pick up persons
        // or suppliers that were there before.
        EXPECT_EQ(lista.size(), Clientes * Rodadas);
        EXPECT_EQ(QSet<int>(lista.begin(), lista.end()).size(), lista.size());
        for (int c : lista) EXPECT_GT(c, 0);
    }
};

TEST_F(CodigosConcorrentes, NaturalPersonsGetDistinctCodes) {
    semRepeticao(codigos(
            [](db::Connection& c, int i, int r) {
                db::StoredProc sp(&c, QStringLiteral("SPitbgPessoaFisica"));
                sp.ParamByName(QStringLiteral("@nmPessoa")).Value =
                        QStringLiteral("CLIENTE %1-%2").arg(i).arg(r);
                // Client and round give a CPF of their own: client 0 uses 100000 to 100007, client
                // 5 uses 600000 to 600007.
                sp.ParamByName(QStringLiteral("@cdCPF")).Value = cpf(100000 * (i + 1) + r);
                // No code is passed in, which leaves the choice to the procedure.
                sp.ParamByName(QStringLiteral("@cdPessoa")).Value = QVariant();
                sp.ParamByName(QStringLiteral("@idPessoa")).Direction = db::ParamDirection::Output;
                sp.ExecProc();
                if (sp.Retorno().toInt() <= 0) throw std::runtime_error("insert refused");
            },
            QStringLiteral("SELECT P.cdPessoa FROM tbgPessoa P JOIN tbgPessoaFisica F ON "
                           "F.idPessoa = P.idPessoa")));
}

TEST_F(CodigosConcorrentes, LegalPersonsAndSuppliersGetDistinctCodes) {
    QList<int> fornecedores;
    const QList<int> pessoas = codigos(
            [](db::Connection& c, int i, int r) {
                // Person and supplier belong to one transaction. A refused supplier throws before
                // `Commit`, so the pair is not committed by halves.
                db::TransactionGuard tx(c);
                db::StoredProc pj(&c, QStringLiteral("SPItbgPessoaJuridica2"));
                pj.ParamByName(QStringLiteral("@nmPessoa")).Value =
                        QStringLiteral("EMPRESA %1-%2").arg(i).arg(r);
                pj.ParamByName(QStringLiteral("@nmRazaoSocial")).Value =
                        QStringLiteral("EMPRESA %1-%2 LTDA").arg(i).arg(r);
                // Numbers run from 1000 to 1007 for client 0 and from 6000 to 6007 for client 5,
                // so no two legal persons share a CNPJ.
                pj.ParamByName(QStringLiteral("@cdCNPJ")).Value = cnpj(1000 * (i + 1) + r);
                pj.ParamByName(QStringLiteral("@idPessoa")).Direction = db::ParamDirection::Output;
                pj.ExecProc();
                db::StoredProc f(&c, QStringLiteral("SPIestFornecedor"));
                // The output parameter holds the new person's key only after `pj.ExecProc()`, so
                // the order of the two calls matters.
                f.ParamByName(QStringLiteral("@idPessoa")).Value =
                        pj.ParamByName(QStringLiteral("@idPessoa")).Value;
                f.ParamByName(QStringLiteral("@cdFornecedor")).Value = QVariant();
                f.ExecProc();
                if (f.Retorno().toInt() <= 0) throw std::runtime_error("supplier refused");
                tx.Commit();
            },
            QStringLiteral("SELECT P.cdPessoa FROM tbgPessoa P JOIN tbgPessoaJuridica J ON "
                           "J.idPessoa = P.idPessoa"));
    semRepeticao(pessoas);
    // Person codes and supplier codes are separate series. Each must be free of repeats by itself,
    // but the same number may occur in both.
    const db::ResultSet rs =
            conn().execute(QStringLiteral("SELECT cdFornecedor FROM estFornecedor"));
    for (int i = 0; i < rs.rowCount(); ++i) fornecedores << rs.cell(i, 0).toInt();
    semRepeticao(fornecedores);
}
