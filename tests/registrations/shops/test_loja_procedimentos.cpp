// The shop procedures on their own: the legal person they find, update or
// create, the numbering set once, the refusals, and several workstations
// saving at the same moment.
#include "Concurrently.h"
#include "LojaTest.h"

// Builds calls to the shop procedures from one filled-in parameter set, so that a test changes
// just the parameter it is about before running the call. The outcome is read in three places: the
// return value, the output parameters, and the tables queried directly.
class LojaProcedimentos : public LojaTest {
protected:
    // The parameters of a valid shop of type 1.
    void preenche(db::StoredProc& sp, int codigo, const QString& cdCNPJ,
                  const QString& fantasia = QStringLiteral("ÓTICA NOVA")) {
        // The return type has to be spelled out as a reference. Plain deduction would return a
        // copy of the QVariant, and the assignments below would then change that copy instead of
        // the procedure's parameter.
        auto p = [&sp](const char* nome) -> QVariant& {
            return sp.ParamByName(QLatin1String(nome)).Value;
        };
        p("@cdLoja") = codigo;
        // The name follows the code, so code 10 gives "LOJA 10".
        p("@nmLoja") = QStringLiteral("LOJA %1").arg(codigo);
        p("@idTipoLoja") = 1;
        p("@idResponsavel") = gerente;
        p("@idRegiao") = regiaoSul;
        p("@nmPessoa") = fantasia;
        p("@nmRazaoSocial") = QStringLiteral("ÓTICA NOVA LTDA");
        p("@cdCNPJ") = cdCNPJ;
        p("@cdIE") = QStringLiteral("998877");
        p("@cdTelefoneFixo") = QStringLiteral("1933334444");
        p("@idCRT") = 1;
        p("@idLogradouro") = rua;
        p("@nnEndereco") = QStringLiteral("10");
        // The request key follows the code as well: code 10 gives REQ-10. Two calls with the same
        // code therefore collide on both code and key, and a test that wants just one of the
        // collisions must replace the other value.
        p("@chRequisicao") = QStringLiteral("REQ-%1").arg(codigo);
        p("@flDesativada") = false;
        p("@QtdDiasRetroativoVenda") = 0;
        p("@dsIdEmpresaENotas") = QStringLiteral("");
        p("@flENotas") = false;
    }
    // Prepares the insert without running it, so the caller can still replace parameters. ExecProc
    // is left to the test.
    db::StoredProc insercao(int codigo, const QString& cdCNPJ,
                            const QString& fantasia = QStringLiteral("ÓTICA NOVA")) {
        db::StoredProc sp(&conn(), QStringLiteral("SPItbgLoja"));
        preenche(sp, codigo, cdCNPJ, fantasia);
        // The two ids are results of the insert. No value is put in, and the tests read them after
        // ExecProc.
        sp.ParamByName(QStringLiteral("@idLoja")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idPessoa")).Direction = db::ParamDirection::Output;
        return sp;
    }
    // The update sends the full set again, including type 1 and the trade name preset in preenche.
    // A test that needs another type must set it after this call.
    db::StoredProc alteracao(int idLoja, int codigo, const QString& cdCNPJ) {
        db::StoredProc sp(&conn(), QStringLiteral("SPUtbgLoja"));
        preenche(sp, codigo, cdCNPJ);
        sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        // No value is given here, so the company to link has to come from the CNPJ. After the run
        // the parameter holds the id of the company that was linked.
        sp.ParamByName(QStringLiteral("@idPessoa")).Direction = db::ParamDirection::InputOutput;
        return sp;
    }
    // Shortcut for tests that need an existing shop. A refusal is not checked here: the caller
    // would get -1 as the id.
    int insere(int codigo, const QString& cdCNPJ) {
        db::StoredProc sp = insercao(codigo, cdCNPJ);
        sp.ExecProc();
        return sp.Retorno().toInt();
    }
};

TEST_F(LojaProcedimentos, ANewCnpjBecomesANewLegalPerson) {
    db::StoredProc sp = insercao(10, cnpj(12345678));
    sp.ExecProc();
    const int id = sp.Retorno().toInt();
    ASSERT_GT(id, 0);
    // The new id is answered twice, as the return value and as an output parameter, and the two
    // must agree.
    EXPECT_EQ(sp.ParamByName(QStringLiteral("@idLoja")).Value.toInt(), id);
    const int pessoa = sp.ParamByName(QStringLiteral("@idPessoa")).Value.toInt();
    EXPECT_EQ(campoLoja(id, QStringLiteral("idPessoaJuridica")).toInt(), pessoa);
    // The company is stored as two rows that share idPessoa, one in tbgPessoa and one in
    // tbgPessoaJuridica. The join gives a row just when both halves were written.
    const db::ResultSet r = conn().execute(
            QStringLiteral("SELECT P.nmPessoa, P.flPessoaFisica, P.cdPessoa, J.nmRazaoSocial, "
                           "J.cdCNPJ, J.cdIE, J.idCRT, P.idLogradouro "
                           "FROM tbgPessoa P JOIN tbgPessoaJuridica J ON J.idPessoa = P.idPessoa "
                           "WHERE P.idPessoa = ") +
            QString::number(pessoa));
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.cell(0, 0).toString(), QStringLiteral("ÓTICA NOVA"));
    EXPECT_EQ(r.cell(0, 1).toInt(), 0);
    // No parameter carries this code, so it must be assigned during the insert. The test asks for
    // a positive number and not for a given one.
    EXPECT_GT(r.cell(0, 2).toInt(), 0);
    EXPECT_EQ(r.cell(0, 3).toString(), QStringLiteral("ÓTICA NOVA LTDA"));
    EXPECT_EQ(r.cell(0, 4).toString(), cnpj(12345678));
    EXPECT_EQ(r.cell(0, 5).toString(), QStringLiteral("998877"));
    EXPECT_EQ(r.cell(0, 6).toInt(), 1);
    EXPECT_EQ(r.cell(0, 7).toInt(), rua);
}

// The company exists before the shop, with other names. The insert must find it by its CNPJ,
// overwrite the names with those of the shop and link the same id.
TEST_F(LojaProcedimentos, AKnownCnpjIsTheCompanyUpdatedAndLinked) {
    const int empresa = pessoaJuridica(QStringLiteral("EMPRESA ANTIGA LTDA"), cnpj(33333334));
    // Sets a column for which the shop's parameters have no counterpart. The last check reads it
    // back to prove that the update leaves it alone.
    exec(QStringLiteral("UPDATE tbgPessoa SET idTipoContribuinteICMS = 1 WHERE idPessoa = :id"),
         {{QStringLiteral("id"), empresa}});
    // Counted after the company was created, so an equal count later means that the insert added
    // no second person.
    const int pessoas = contaLinhas(QStringLiteral("tbgPessoa"));
    db::StoredProc sp = insercao(10, cnpj(33333334), QStringLiteral("ÓTICA RENOVADA"));
    sp.ExecProc();
    ASSERT_GT(sp.Retorno().toInt(), 0);
    EXPECT_EQ(sp.ParamByName(QStringLiteral("@idPessoa")).Value.toInt(), empresa);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), pessoas);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmPessoa FROM tbgPessoa WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), empresa}})
                      .toString(),
              QStringLiteral("ÓTICA RENOVADA"));
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT nmRazaoSocial FROM tbgPessoaJuridica WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), empresa}})
                      .toString(),
              QStringLiteral("ÓTICA NOVA LTDA"));
    // What the shop does not carry stays as it was.
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT idTipoContribuinteICMS FROM tbgPessoa WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), empresa}})
                      .toInt(),
              1);
}

TEST_F(LojaProcedimentos, AShopOfType3HasNoLegalPerson) {
    const int pessoas = contaLinhas(QStringLiteral("tbgPessoa"));
    // The CNPJ and the company names are still sent. The type alone must decide that no legal
    // person is created.
    db::StoredProc sp = insercao(10, cnpj(12345678));
    sp.ParamByName(QStringLiteral("@idTipoLoja")).Value = TfrmCadLoja::TipoSemPessoaJuridica;
    sp.ExecProc();
    const int id = sp.Retorno().toInt();
    ASSERT_GT(id, 0);
    EXPECT_TRUE(sp.ParamByName(QStringLiteral("@idPessoa")).Value.isNull());
    EXPECT_TRUE(campoLoja(id, QStringLiteral("idPessoaJuridica")).isNull());
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), pessoas);

    // Turned into a shop with a company, it gets one; back to type 3, it loses the link.
    db::StoredProc u = alteracao(id, 10, cnpj(12345678));
    // alteracao sends type 1 again, so the same shop now has to get a company from the CNPJ that
    // the insert ignored.
    u.ExecProc();
    ASSERT_EQ(u.Retorno().toInt(), id);
    EXPECT_FALSE(campoLoja(id, QStringLiteral("idPessoaJuridica")).isNull());
    // The same call object runs a second time with just the type replaced. The CNPJ is still sent,
    // so a null link afterwards is due to the type.
    u.ParamByName(QStringLiteral("@idTipoLoja")).Value = TfrmCadLoja::TipoSemPessoaJuridica;
    u.ExecProc();
    ASSERT_EQ(u.Retorno().toInt(), id);
    EXPECT_TRUE(campoLoja(id, QStringLiteral("idPessoaJuridica")).isNull());
}

// Three companies take part: the one created with the shop, one that exists already, and one that
// the second update has to create. Changing the CNPJ must move the link and leave the company
// linked before as it was.
TEST_F(LojaProcedimentos, UpdateRelinksByCnpjAndNeverRewritesTheOldCompany) {
    const int id = insere(10, cnpj(12345678));
    const int antiga = campoLoja(id, QStringLiteral("idPessoaJuridica")).toInt();
    const int outra = pessoaJuridica(QStringLiteral("OUTRA EMPRESA LTDA"), cnpj(33333334));
    // This CNPJ belongs to an existing company, so the link has to move there and its id come back
    // in @idPessoa.
    db::StoredProc u = alteracao(id, 10, cnpj(33333334));
    u.ExecProc();
    ASSERT_EQ(u.Retorno().toInt(), id);
    EXPECT_EQ(campoLoja(id, QStringLiteral("idPessoaJuridica")).toInt(), outra);
    EXPECT_EQ(u.ParamByName(QStringLiteral("@idPessoa")).Value.toInt(), outra);

    // Counted after the first relinking, so the difference of one measures the second update
    // alone.
    const int pessoas = contaLinhas(QStringLiteral("tbgPessoa"));
    db::StoredProc n = alteracao(id, 10, cnpj(55555556));
    n.ExecProc();
    ASSERT_EQ(n.Retorno().toInt(), id);
    const int nova = campoLoja(id, QStringLiteral("idPessoaJuridica")).toInt();
    // Getting either earlier id back would mean that an existing company had been rewritten with
    // the new CNPJ.
    EXPECT_NE(nova, outra);
    EXPECT_NE(nova, antiga);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), pessoas + 1);
    // Both companies the shop has left must still carry their own CNPJ.
    for (const auto& [pessoa, esperado] :
         {std::pair{antiga, cnpj(12345678)}, std::pair{outra, cnpj(33333334)}})
        EXPECT_EQ(
                scalar(QStringLiteral("SELECT cdCNPJ FROM tbgPessoaJuridica WHERE idPessoa = :id"),
                       {{QStringLiteral("id"), pessoa}})
                        .toString(),
                esperado);
}

TEST_F(LojaProcedimentos, TheNumberingIsSetOnce) {
    const int id = insere(10, cnpj(12345678));
    // The steps run in order on one shop, so each expectation builds on the step before. Setting
    // series "1" and last number 100 makes the next number 101. The later attempt with "2" and 5
    // would give 6 if it were accepted, but 100 and 101 must stay. An empty QVariant stands for a
    // value not given.
    const struct {
        const char* nome;
        QVariant serie, ultima;
        QVariant serieEsperada, ultimaEsperada, proximaEsperada;
    } passos[] = {
            {"nothing yet", QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {"first set", QStringLiteral("1"), 100, QStringLiteral("1"), 100, 101},
            {"changes ignored", QStringLiteral("2"), 5, QStringLiteral("1"), 100, 101},
            {"blanks ignored", QVariant(), QVariant(), QStringLiteral("1"), 100, 101},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.nome);
        db::StoredProc u = alteracao(id, 10, cnpj(12345678));
        u.ParamByName(QStringLiteral("@cdSerie")).Value = p.serie;
        u.ParamByName(QStringLiteral("@cdUltimaNFe")).Value = p.ultima;
        u.ExecProc();
        ASSERT_EQ(u.Retorno().toInt(), id);
        EXPECT_EQ(campoLoja(id, QStringLiteral("cdSerie")).toString(), p.serieEsperada.toString());
        // Null is compared on its own because toInt() turns a null into 0, and the next check
        // could not tell the two apart.
        EXPECT_EQ(campoLoja(id, QStringLiteral("cdUltimaNFe")).isNull(), p.ultimaEsperada.isNull());
        EXPECT_EQ(campoLoja(id, QStringLiteral("cdUltimaNFe")).toInt(), p.ultimaEsperada.toInt());
        EXPECT_EQ(campoLoja(id, QStringLiteral("cdProximaNFe")).toInt(), p.proximaEsperada.toInt());
    }
}

TEST_F(LojaProcedimentos, RefusalsAnswerMinusOne) {
    // This shop holds code 10 and key REQ-10, the values the refused inserts below run into.
    const int a = insere(10, cnpj(12345678));
    ASSERT_GT(a, 0);
    const int lojas = contaLinhas(QStringLiteral("tbgLoja"));
    const struct {
        const char* nome;
        // Changes a call that collides with the first shop on both code and key, until one reason
        // for refusal is left.
        std::function<void(db::StoredProc&)> altera;
    } casos[] = {
            {"code taken",
             [](db::StoredProc& sp) {
                 // The code stays 10 and the key becomes a free one, so the code alone is in
                 // conflict. The next case does the reverse: code 11 with REQ-10.
                 sp.ParamByName(QStringLiteral("@chRequisicao")).Value = QStringLiteral("REQ-NOVA");
             }},
            {"request key taken",
             [](db::StoredProc& sp) { sp.ParamByName(QStringLiteral("@cdLoja")).Value = 11; }},
            {"no code",
             [](db::StoredProc& sp) {
                 // With the key made free, the missing code is the one reason left to refuse.
                 sp.ParamByName(QStringLiteral("@cdLoja")).Value = QVariant();
                 sp.ParamByName(QStringLiteral("@chRequisicao")).Value = QStringLiteral("REQ-NOVA");
             }},
            {"company without CNPJ",
             [](db::StoredProc& sp) {
                 // Code and key are both free here and the type is still 1, which needs a company,
                 // so the refusal comes from the missing CNPJ.
                 sp.ParamByName(QStringLiteral("@cdLoja")).Value = 11;
                 sp.ParamByName(QStringLiteral("@chRequisicao")).Value = QStringLiteral("REQ-NOVA");
                 sp.ParamByName(QStringLiteral("@cdCNPJ")).Value = QVariant();
             }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        db::StoredProc sp = insercao(10, cnpj(23232323));
        c.altera(sp);
        sp.ExecProc();
        // A refusal is an ordinary answer of -1. ExecProc is expected to return normally and leave
        // the number of shops unchanged.
        EXPECT_EQ(sp.Retorno().toInt(), -1);
        EXPECT_EQ(contaLinhas(QStringLiteral("tbgLoja")), lojas);
    }
    // An update may keep its own code and key, not take another shop's.
    const int b = insere(20, cnpj(23232323));
    // The search for duplicates has to leave out the shop being updated, or no shop could be saved
    // again under its own code.
    db::StoredProc proprio = alteracao(b, 20, cnpj(23232323));
    proprio.ExecProc();
    EXPECT_EQ(proprio.Retorno().toInt(), b);
    // Code 10 also brings key REQ-10 with it, so both values belong to the first shop.
    db::StoredProc alheio = alteracao(b, 10, cnpj(23232323));
    alheio.ExecProc();
    EXPECT_EQ(alheio.Retorno().toInt(), -1);
    EXPECT_EQ(campoLoja(b, QStringLiteral("cdLoja")).toInt(), 20);
    db::StoredProc chave = alteracao(b, 20, cnpj(23232323));
    // The code is the shop's own this time, so the key must be enough for a refusal.
    chave.ParamByName(QStringLiteral("@chRequisicao")).Value = QStringLiteral("REQ-10");
    chave.ExecProc();
    EXPECT_EQ(chave.Retorno().toInt(), -1);
}

TEST_F(LojaProcedimentos, AShopStillReferencedIsNotDeleted) {
    const int usada = insere(10, cnpj(12345678));
    const int livre = insere(20, cnpj(23232323));
    const int pessoaLivre = campoLoja(livre, QStringLiteral("idPessoaJuridica")).toInt();
    // Makes a user point at the first shop. This reference is what has to block its deletion.
    exec(QStringLiteral("UPDATE segUsuario SET idLoja = :l WHERE idPessoa = :u"),
         {{QStringLiteral("l"), usada}, {QStringLiteral("u"), gerente}});
    // A refused delete answers -1 and a successful one answers the id of the deleted shop.
    for (const auto& [loja, esperado] : {std::pair{usada, -1}, std::pair{livre, livre}}) {
        db::StoredProc sp(&conn(), QStringLiteral("SPDtbgLoja"));
        sp.ParamByName(QStringLiteral("@idLoja")).Value = loja;
        sp.ExecProc();
        EXPECT_EQ(sp.Retorno().toInt(), esperado);
    }
    // campoLoja gives null when the row is gone, so reading the shop's own id tells whether it
    // still exists.
    EXPECT_FALSE(campoLoja(usada, QStringLiteral("idLoja")).isNull());
    EXPECT_TRUE(campoLoja(livre, QStringLiteral("idLoja")).isNull());
    // The company stays: it is a legal person of its own.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgPessoaJuridica WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), pessoaLivre}})
                      .toInt(),
              1);
}

TEST_F(LojaProcedimentos, TheFormReportsARefusedDelete) {
    const int usada = insere(10, cnpj(12345678));
    exec(QStringLiteral("UPDATE segUsuario SET idLoja = :l WHERE idPessoa = :u"),
         {{QStringLiteral("l"), usada}, {QStringLiteral("u"), gerente}});
    TfrmCadLoja f;
    f.show();
    // The delete button works on the current row of the list, so the shop has to be located first.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idLoja"), usada));
    // The two dialogs come one after the other: the question, answered with yes, and then the
    // report of the failure.
    dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir este cadastro?"));
    dialogs->answer(mrOk, QStringLiteral("Tentativa de Excluir falhou!"));
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_FALSE(campoLoja(usada, QStringLiteral("idLoja")).isNull());
}

TEST_F(LojaProcedimentos, WorkstationsSavingAtOnceNeverShareACodeOrKey) {
    // Six clients with three rounds make 18 attempts for the three codes 500 to 502, so at most
    // three shops can be accepted.
    constexpr int Clientes = 6;
    // The clients add to this counter concurrently, so it has to be atomic. Relaxed order is
    // enough because nothing but the total is read, after runConcurrently has returned.
    QAtomicInt aceitas;
    const QStringList erros = runConcurrently(settings, Clientes, [&](db::Connection& c, int i) {
        for (int r = 0; r < 3; ++r) {
            db::StoredProc sp(&c, QStringLiteral("SPItbgLoja"));
            // Every client tries the same code; the keys collide across rounds.
            auto p = [&sp](const char* nome) -> QVariant& {
                return sp.ParamByName(QLatin1String(nome)).Value;
            };
            p("@cdLoja") = 500 + r;
            p("@nmLoja") = QStringLiteral("LOJA %1-%2").arg(i).arg(r);
            p("@idTipoLoja") = TfrmCadLoja::TipoSemPessoaJuridica;
            // Client 0 tries keys 0, 1 and 2, and client 5 tries 1, 2 and 3. Key REQ-1 is thus
            // wanted with code 500 by client 1 and with code 501 by client 0, so keys collide even
            // where the codes differ.
            p("@chRequisicao") = QStringLiteral("REQ-%1").arg((i + r) % 4);
            sp.ParamByName(QStringLiteral("@idLoja")).Direction = db::ParamDirection::Output;
            sp.ExecProc();
            if (sp.Retorno().toInt() > 0) aceitas.fetchAndAddRelaxed(1);
        }
    });
    // Losing the race must show as a refusal in the return value, not as a database error.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
    // The rows, the distinct codes and the distinct keys must each equal the number of accepted
    // calls. A shared code or key would make its distinct count smaller. COUNT(DISTINCT) skips
    // nulls, so a missing key would show too.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tbgLoja WHERE cdLoja >= 500")).toInt(),
              aceitas.loadRelaxed());
    EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(DISTINCT cdLoja) FROM tbgLoja WHERE cdLoja >= 500"))
                    .toInt(),
            aceitas.loadRelaxed());
    EXPECT_EQ(
            scalar(QStringLiteral(
                           "SELECT COUNT(DISTINCT chRequisicao) FROM tbgLoja WHERE cdLoja >= 500"))
                    .toInt(),
            aceitas.loadRelaxed());
    // Without this, a run in which every insert was refused would pass with 0 equal to 0.
    EXPECT_GE(aceitas.loadRelaxed(), 1);
}
