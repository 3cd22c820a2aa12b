// Writing a call: the sale's post-sale record and its answers, all or nothing.
#include "PosVendaTest.h"
#include "relationship/posvenda/PosVendaAtendimento.h"

using namespace Qt::StringLiterals;

namespace {

// Every test starts with one sale, not yet called, and a script of two questions. GravaAtendimento
// is called directly, and its result is compared with what the tables hold afterwards.
class GravacaoAtendimento : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        logaCom({100000118});
        venda = novaVenda(1001, novaLoja(10, u"LOJA"_s, true),
                          novoCliente(u"ANA"_s, u"52998224725"_s, 1));
        const int script =
                scalar(u"INSERT INTO comScriptAtendimento (dsTitulo) VALUES ('S') RETURNING idScript"_s)
                        .toInt();
        for (int i = 1; i <= 2; ++i)
            perguntas
                    << scalar(u"INSERT INTO comScriptPergunta (idScript, nnOrdem, dsPergunta) VALUES (:s, :o, 'P') RETURNING idScriptPergunta"_s,
                              {{u"s"_s, script}, {u"o"_s, i}})
                               .toInt();
    }
    // Leaves idPosVenda unset, so the call asks for a new record; a test that continues an
    // existing one fills it in afterwards.
    posvenda::Atendimento chamada(int status, std::optional<int> nota,
                                  QList<posvenda::RespostaAtendimento> respostas) {
        posvenda::Atendimento a;
        a.idVenda = venda;
        a.Inicio = QDateTime(QDate(2026, 5, 20), QTime(9, 0));
        a.idStatus = status;
        a.Nota = nota;
        a.Comentario = u"  "_s;
        a.idUsuario = Local->idUsuario;
        a.Respostas = std::move(respostas);
        return a;
    }
    int venda = 0;
    QList<int> perguntas;
};

TEST_F(GravacaoAtendimento, AFinishedCallIsWrittenWithAllItsAnswersOrNotAtAll) {
    // The order matters. The two rejected calls run while the table is still empty, and the last
    // case leaves the one record that the rest of the test continues.
    const struct Case {
        const char* nome;
        int status;
        std::optional<int> nota;
        QList<int> satisfacoes; // one per question
        bool grava;
    } casos[] = {
            {"a grade above 10", 2, 11, {3, 3}, false},
            {"an answer outside the scale", 2, 9, {3, 4}, false},
            {"a refusal: no grade, no answers", 3, std::nullopt, {}, true},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        QList<posvenda::RespostaAtendimento> respostas;
        for (int i = 0; i < c.satisfacoes.size(); ++i)
            respostas.append(
                    posvenda::RespostaAtendimento{perguntas[i], c.satisfacoes[i], u"OBS"_s});
        const int registro =
                posvenda::GravaAtendimento(conn(), chamada(c.status, c.nota, respostas));
        // The function returns the record's id when it writes and 0 when it does not. In the
        // second case the first answer, 3, is valid and only the 4 is not, so a partial write
        // would show up in the counts below.
        EXPECT_EQ(registro > 0, c.grava);
        EXPECT_EQ(contaLinhas(u"comPosVenda"_s), c.grava ? 1 : 0);
        EXPECT_EQ(contaLinhas(u"comPosVendaResposta"_s), 0);
    }
    // Refused ("NÃO ATENDEU"), the sale can be called again: the same record takes the finished call.
    const int registro = scalar(u"SELECT idPosVenda FROM comPosVenda"_s).toInt();
    // A refused call has no grade, and the column stays NULL instead of holding a 0 that would
    // read as a real grade.
    EXPECT_TRUE(scalar(u"SELECT nnNPS FROM comPosVenda"_s).isNull());
    posvenda::Atendimento segunda =
            chamada(2, 9, {{perguntas[0], 1, u"DEMOROU"_s}, {perguntas[1], 3, QString()}});
    segunda.idPosVenda = registro;
    EXPECT_EQ(posvenda::GravaAtendimento(conn(), segunda), registro);
    EXPECT_EQ(scalar(u"SELECT idStatusPosVenda FROM comPosVenda"_s).toInt(), 2);
    EXPECT_EQ(scalar(u"SELECT nnNPS FROM comPosVenda"_s).toInt(), 9);
    // Of the answers 1 and 3 only the first is below 2, so a count of 1 shows that each value
    // reached its row.
    EXPECT_EQ(
            scalar(u"SELECT COUNT(*) FROM comPosVendaResposta WHERE idPosVenda = :r AND nnSatisfacao < 2"_s,
                   {{u"r"_s, registro}})
                    .toInt(),
            1);
    EXPECT_EQ(contaLinhas(u"comPosVendaResposta"_s), 2);

    // Finished, the record takes no other call, and a sale has one record.
    EXPECT_EQ(posvenda::GravaAtendimento(conn(), segunda), 0);
    EXPECT_EQ(posvenda::GravaAtendimento(conn(), chamada(2, 5, {})), 0);
    EXPECT_EQ(contaLinhas(u"comPosVendaResposta"_s), 2);
    EXPECT_EQ(scalar(u"SELECT nnNPS FROM comPosVenda"_s).toInt(), 9);
}

} // namespace
