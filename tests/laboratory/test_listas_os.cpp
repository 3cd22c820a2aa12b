// The work lists of service orders: who sees which order, what each action
// may do, and every action as one unit that refuses an order changed since
// it was listed.
#include "LaboratorioTest.h"
#include "MesmasLinhas.h"
#include "PlanoConsulta.h"
#include "database/procedures/lab/Laboratorio.h"
#include "laboratory/orders/ListaOS.h"
#include "laboratory/orders/TramitesOS.h"
#include "laboratory/orders/ufrmAcompanhamentoOS.h"
#include "laboratory/orders/ufrmFinalizacaoOSMultiplas.h"
#include "laboratory/orders/ufrmMonitoramentoSolicitacoes.h"
#include "core/Icones.h"
#include "core/ufrmMensagemJustificativa.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gmock/gmock.h>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Exercises the rule by itself, without fixture or database: RecusaTramite gets the action, the
// step's activity, the store link, the agency flag and the status, and returns the text of the
// refusal, or an empty string when the action may go on.
TEST(TramitesEntrega,
     EachActionNeedsItsActivityTheStoreLinkAnOpenOrderAndNoAgencyUserButToDeliver) {
    using A = lab::TramiteEntrega;
    const QString outraLoja = u"Sem Permissão Para Alterar Status de Outras Lojas"_s;
    const QString modificar = u"Atividade Atual Não Permite Modificar Nessa tela!"_s;
    const QString concluir = u"Atividade Atual Não Permite Concluir o Tramite!"_s;
    const QString concluida = u"Não é possível alterar uma OS concluída!"_s;
    constexpr int aberta = lab::StatusOSAberta, rejeitada = lab::StatusOSRejeitada,
                  fechada = lab::StatusOSConcluida;
    // The rows also fix which refusal wins. A concluded order of another store answers with the
    // store's text, so the store is judged before the status. An agency user linked to the store
    // is refused a move from activity 4 but may deliver at activity 13. A rejected order can still
    // be sent to pick-up.
    const struct Case {
        const char* nome;
        A acao;
        int atividade;
        bool presente;
        bool agencia;
        int status;
        QString recusa;
    } casos[] = {
            {"pick-up from the check", A::AguardandoRetirada, 4, true, false, aberta, {}},
            {"agency from the check", A::EnviarAgencia, 4, true, false, aberta, {}},
            {"back from the check", A::RejeitarAtividade, 4, true, false, aberta, {}},
            {"pick-up elsewhere", A::AguardandoRetirada, 5, true, false, aberta, modificar},
            {"back from the agency", A::RejeitarAtividade, 13, true, false, aberta, modificar},
            {"another store's order", A::AguardandoRetirada, 4, false, false, aberta, outraLoja},
            {"agency user moving", A::EnviarAgencia, 4, true, true, aberta, outraLoja},
            {"delivery at pick-up", A::FinalizarEntrega, 5, true, false, aberta, {}},
            {"delivery at the agency by its user", A::FinalizarEntrega, 13, true, true, aberta, {}},
            {"delivery at the check", A::FinalizarEntrega, 4, true, false, aberta, concluir},
            {"delivery of another store's order", A::FinalizarEntrega, 5, false, true, aberta,
             outraLoja},
            {"pick-up of a rejected order", A::AguardandoRetirada, 4, true, false, rejeitada, {}},
            {"delivery of a concluded order", A::FinalizarEntrega, 5, true, false, fechada,
             concluida},
            {"concluded order of another store", A::FinalizarEntrega, 5, false, false, fechada,
             outraLoja},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(lab::RecusaTramite(c.acao, c.atividade, c.presente, c.agencia, c.status),
                  c.recusa);
    }
}

// The list as it was read before: the steps before and after each order
// through the view of every step of every order, the status bound.
QString listaAntiga(const db::Dialect& dialeto, const lab::FiltroOS& f, db::Params& params) {
    // Makes a subquery that yields one column of the nearest flagged step. With flAnterior and
    // nmAtividade it reads SELECT X.nmAtividade ... AND X.flAnterior = 1. LIMIT 1 keeps it to a
    // single value, and an order with no such step gets NULL instead of dropping out of the list.
    const auto passoDaOS = [](const QString& flag, const QString& coluna) {
        return u"(SELECT X.%1 FROM vwWorkflowOS X WHERE X.idOS = OS.idOS AND X.%2 = 1 ORDER BY "
               "X.nnOrdem LIMIT 1)"_s.arg(coluna, flag);
    };
    // The adjacent pieces are one literal, so the two arg calls fill %1 and %2 across all of it
    // before the + is applied. They name the pick-up and agency activities, for which the picture
    // is 4 whatever the status row says.
    QString sql =
            u"SELECT OS.idOS, OS.cdOS, OS.dtOS, OS.dtAtendida, OS.idWorkflowAtividade, "
            "CAST(OS.flVendaCancelada AS INTEGER) AS flVendaCancelada, OS.idStatusOS, "
            "S.nmStatusOS, "
            "CASE WHEN W.idAtividade IN (%1, %2) THEN 4 ELSE S.nnImagem END AS nnImagem, "
            "V.idVenda, V.cdVenda, V.idLoja AS idLojaVenda, L.nmLoja, L.idResponsavel, "
            "OS.idLoja AS idLojaOS, "
            "LO.nmLoja AS nmLojaOS, OS.idUsuario, U.NomeEUsuario, TRIM(OS.nmPaciente) AS "
            "nmPaciente, OS.nnNFE, "
            "W.idAtividade, W.idAtividadeCentro, W.nmAtividade, W.idCentroResponsabilidade, "
            "W.nmCentro, "
            "COALESCE(V.idUnidade, 0) AS idUnidade, COALESCE(UN.nmUnidade, 'LOJA MATRIZ') AS "
            "nmUnidade, "
            "CASE WHEN P.idProduto IS NULL THEN NULL ELSE "_s.arg(lab::AtividadeAguardandoRetirada)
                    .arg(lab::AtividadeAgencia) +
            dialeto.castText(u"P.cdProduto"_s) + u" || ' - ' || P.dsProduto END AS nmLente, "_s;
    sql += passoDaOS(u"flAnterior"_s, u"idWorkflowAtividade"_s) +
           u" AS idWorkflowAtividadeAnterior, "_s;
    sql += passoDaOS(u"flAnterior"_s, u"nmAtividade"_s) + u" AS nmAtividadeAnterior, "_s;
    sql += passoDaOS(u"flSeguinte"_s, u"idWorkflowAtividade"_s) +
           u" AS idWorkflowAtividadeProxima, "_s;
    sql += passoDaOS(u"flSeguinte"_s, u"nmAtividade"_s) + u" AS nmAtividadeProxima, "_s;
    // The last step is found by descending order number. flPresente repeats the condition of the
    // WHERE clause, so it reads 1 in each row this statement returns. The LEFT JOINs keep orders
    // that have no requester, unit or lens; an inner join there would silently shorten the list.
    sql += u"(SELECT G.idWorkflowAtividade FROM vwWorkflow G WHERE G.idLoja = OS.idLoja AND "
           u"G.idAtividade = %1 "
           "ORDER BY G.nnOrdem LIMIT 1) AS idWorkflowAtividadeAgencia, "
           "(SELECT Z.idWorkflowAtividade FROM vwWorkflow Z WHERE Z.idLoja = OS.idLoja ORDER BY "
           "Z.nnOrdem DESC LIMIT 1) "
           "AS idWorkflowUltimaAtividade, "
           "CASE WHEN EXISTS (SELECT 1 FROM segUsuarioLoja UL WHERE UL.idPessoa = :usuario AND "
           "UL.idLoja = V.idLoja) "
           "THEN 1 ELSE 0 END AS flPresente "
           "FROM labOS OS "
           "JOIN tbgVenda V ON V.idVenda = OS.idVenda "
           "JOIN labStatusOS S ON S.idStatusOS = OS.idStatusOS "
           "JOIN tbgLoja L ON L.idLoja = V.idLoja "
           "JOIN vwWorkflow W ON W.idWorkflowAtividade = OS.idWorkflowAtividade AND W.idLoja = "
           "OS.idLoja "
           "LEFT JOIN tbgLoja LO ON LO.idLoja = OS.idLoja "
           "LEFT JOIN vwUsuario U ON U.idUsuario = OS.idUsuario "
           "LEFT JOIN tbgUnidade UN ON UN.idUnidade = V.idUnidade "
           "LEFT JOIN tbgVendaProduto VP ON VP.idVendaProduto = OS.idLente "
           "LEFT JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
           "LEFT JOIN tbgProduto P ON P.idProduto = PL.idProduto "
           "WHERE EXISTS (SELECT 1 FROM segUsuarioLoja UV WHERE UV.idPessoa = :usuario AND "
           "UV.idLoja = V.idLoja) "_s.arg(lab::AtividadeAgencia);
    // One named value serves all the places where :usuario appears, including the centre condition
    // that may be added below.
    params.ParamByName(u"usuario"_s).Value = f.idUsuario;
    // True when the user belongs to the centre responsible for the order's current step. It
    // follows the order: once the order moves to a step of another centre, the condition is judged
    // anew.
    const QString noCentro = u"EXISTS (SELECT 1 FROM labUsuarioCentro UC WHERE UC.idPessoa = "
                             ":usuario AND UC.idCentroResponsabilidade = "
                             "W.idCentroResponsabilidade)"_s;
    // The store link in the WHERE clause holds in all three modes; these branches can only narrow
    // it. The first adds nothing, the second asks for the user's centre or the current store, the
    // third for the centre alone.
    switch (f.visibilidade) {
    case lab::VisibilidadeOS::LojasDoUsuario: break;
    case lab::VisibilidadeOS::LojasECentroOuLojaAtual:
        sql += u"AND ("_s + noCentro + u" OR V.idLoja = :lojaAtual) "_s;
        params.ParamByName(u"lojaAtual"_s).Value = f.idLojaAtual;
        break;
    case lab::VisibilidadeOS::LojasECentro: sql += u"AND "_s + noCentro + u" "_s; break;
    }
    // Adds a condition and binds its value together, or does neither, so that no value is bound
    // without its placeholder in the text. The value is computed even when it is not applied; an
    // unset date then gives an invalid date-time that is dropped.
    auto filtro = [&](bool aplica, const QString& condicao, const QString& parametro,
                      const QVariant& valor) {
        if (!aplica) return;
        sql += u"AND "_s + condicao + u" "_s;
        params.ParamByName(parametro).Value = valor;
    };
    filtro(f.idLojaVenda > 0, u"V.idLoja = :lojaVenda"_s, u"lojaVenda"_s, f.idLojaVenda);
    filtro(f.inicio.isValid(), u"OS.dtOS >= :inicio"_s, u"inicio"_s, f.inicio.startOfDay());
    // The end is exclusive and one day later, so the last day counts in full: an end of 31 March
    // becomes "before 1 April 00:00", which still takes in 23:59.
    filtro(f.fim.isValid(), u"OS.dtOS < :fimMaisUm"_s, u"fimMaisUm"_s,
           f.fim.addDays(1).startOfDay());
    filtro(f.idAtividade > 0, u"W.idAtividade = :atividade"_s, u"atividade"_s, f.idAtividade);
    if (!f.exibirConcluidas)
        filtro(true, u"OS.idStatusOS <> :concluida"_s, u"concluida"_s, lab::StatusOSConcluida);
    if (f.somenteCanceladas) sql += u"AND OS.flVendaCancelada = 1 "_s;
    // The key breaks ties between orders of the same moment, which makes the order of the rows
    // fixed and two readings comparable.
    sql += u"ORDER BY OS.dtOS DESC, OS.idOS DESC"_s;
    return sql;
}

// Three stores on one workflow: the laboratory's step, the store's check,
// pick-up. The user is linked to stores A and B and works in the laboratory.
class ListasOSTest : public LaboratorioTest {
protected:
    // Builds the world in the order its keys depend on: stores, centres, workflow, steps, then the
    // links of stores to the workflow and of the user to stores and centre. Store C gets the
    // workflow but no link to the user, so its orders are complete and still have to stay hidden
    // from him.
    void SetUp() override {
        LaboratorioTest::SetUp();
        logaCom({}, u"OPERADOR LAB"_s);
        usuario = Local->idUsuario;
        // The right side of the assignment is evaluated before loja[l] inserts its entry, so the
        // size counts just the stores made so far and the codes come out as 60, 61 and 62.
        for (const char* l : {"A", "B", "C"})
            loja[l] = novaLoja(60 + static_cast<int>(loja.size()), u"LOJA "_s + QLatin1String(l));
        centroLab = novoCentro(u"LAB"_s);
        const int centroLoja = novoCentro(u"BALCÃO"_s);
        const int wf = novoWorkflow(u"PADRÃO"_s);
        // The user belongs to the centre of this step alone. The two steps after it share the
        // stores' centre, so moving an order past step 1 takes it out of his centre.
        etapa["lab"] = novaEtapa(wf, 1, atividadeDoCentro(centroLab, novaAtividade(u"MONTAR"_s)));
        etapa["conferir"] =
                novaEtapa(wf, 2, atividadeDoCentro(centroLoja, lab::AtividadeConferenciaLoja));
        etapa["retirada"] =
                novaEtapa(wf, 3, atividadeDoCentro(centroLoja, lab::AtividadeAguardandoRetirada));
        for (const auto& [nome, id] : loja)
            proc(u"SPIlabWorkflowLojas"_s, {{u"@idWorkflow"_s, wf}, {u"@idLoja"_s, id}});
        for (const char* l : {"A", "B"})
            exec(u"INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"_s,
                 {{u"u"_s, usuario}, {u"l"_s, loja[l]}});
        exec(u"INSERT INTO labUsuarioCentro (idPessoa, idCentroResponsabilidade) VALUES (:u, :c)"_s,
             {{u"u"_s, usuario}, {u"c"_s, centroLab}});
        // The current store is B, the one that the monitoring rule compares with the sale's store
        // and that quem() passes on as the operator's.
        Local->idLoja = loja["B"];
    }
    // An OS of a new sale of the store, at the step; its key.
    int os(const char* l, const char* passo, int cdVenda) {
        const int venda =
                scalar(u"INSERT INTO tbgVenda (cdVenda, idLoja) VALUES (:c, :l) RETURNING idVenda"_s,
                       {{u"c"_s, cdVenda}, {u"l"_s, loja[l]}})
                        .toInt();
        const int id = novaOS(loja[l], etapa[passo], venda);
        exec(u"UPDATE labOS SET idUsuario = :u, cdOS = :c WHERE idOS = :os"_s,
             {{u"u"_s, usuario}, {u"c"_s, cdVenda}, {u"os"_s, id}});
        return id;
    }
    // Runs the statement under test and returns the order codes from its second column. They are
    // sorted as text, so expected lists must be written that way; with codes of three digits this
    // is also the numeric order.
    QStringList listadas(const lab::FiltroOS& f) {
        const lab::ConsultaOS c = lab::MontaConsultaOS(conn().dialect(), f);
        const db::ResultSet r = conn().execute(c.sql, c.params);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.cell(i, 1).toString();
        out.sort();
        return out;
    }
    // Takes the picture of an order that a list row would hold: step, status and requester as they
    // are now. The actions compare it with the database, so a picture taken before a change serves
    // as the stale row and one taken after it as the current row.
    lab::OSListada listada(int id) {
        const db::ResultSet r = conn().execute(
                u"SELECT cdOS, idWorkflowAtividade, idStatusOS, idUsuario FROM labOS WHERE idOS = :os"_s,
                [&] {
                    db::Params p;
                    p.ParamByName(u"os"_s).Value = id;
                    return p;
                }());
        return {id, r.cell(0, 0).toString(), r.cell(0, 1).toLongLong(), r.cell(0, 2).toInt(),
                r.cell(0, 3).toLongLong()};
    }
    // The column name is joined into the statement, since a name cannot be bound as a value;
    // callers pass fixed column names.
    QVariant daOS(int id, const QString& coluna) {
        return scalar(u"SELECT "_s + coluna + u" FROM labOS WHERE idOS = :os"_s, {{u"os"_s, id}});
    }
    // Counts the events of all orders, so it also notices one written to the wrong order.
    int eventos() { return contaLinhas(u"labEventoOS"_s); }
    // Read from Local at each call, so a test that changes the current store or user changes the
    // operator with it.
    lab::Operador quem() const { return {Local->idLoja, Local->idUsuario}; }

    int usuario = 0, centroLab = 0;
    std::map<std::string, int> loja, etapa;
};

TEST_F(ListasOSTest, EachListShowsTheOrdersOfTheUsersStoresByItsOwnRule) {
    os("A", "lab", 101);      // at the laboratory's centre
    os("B", "conferir", 102); // at the store's centre
    os("C", "lab", 103);
    // A counter clerk in no centre, linked to stores B and C.
    const int balcao =
            scalar(u"INSERT INTO tbgPessoa (nmPessoa) VALUES ('BALCONISTA') RETURNING idPessoa"_s)
                    .toInt();
    // The new person is also made a user and gets no row in labUsuarioCentro, so the centre rule
    // can never hold for him and what he sees comes from the stores alone.
    exec(u"INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:p, 'balcao')"_s, {{u"p"_s, balcao}});
    for (const char* l : {"B", "C"})
        exec(u"INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"_s,
             {{u"u"_s, balcao}, {u"l"_s, loja[l]}});
    using V = lab::VisibilidadeOS;
    // Order 103 is the telling one. For the laboratory user at store C both the centre and the
    // current store match, yet it stays hidden because he is not linked to C. At B he sees 101
    // through his centre and 102 through the store. The clerk at A, a store he is not linked to,
    // sees nothing.
    const struct Case {
        const char* nome;
        int usuario;
        V visibilidade;
        const char* lojaAtual;
        QStringList esperadas;
    } casos[] = {
            // The laboratory user: linked to A and B, in the laboratory's centre.
            {"lab: tracking", usuario, V::LojasDoUsuario, "B", {u"101"_s, u"102"_s}},
            {"lab: monitoring at B",
             usuario,
             V::LojasECentroOuLojaAtual,
             "B",
             {u"101"_s, u"102"_s}},
            {"lab: monitoring at A", usuario, V::LojasECentroOuLojaAtual, "A", {u"101"_s}},
            {"lab: monitoring at a store not linked",
             usuario,
             V::LojasECentroOuLojaAtual,
             "C",
             {u"101"_s}},
            {"lab: finishing", usuario, V::LojasECentro, "B", {u"101"_s}},
            {"clerk: tracking", balcao, V::LojasDoUsuario, "B", {u"102"_s, u"103"_s}},
            {"clerk: monitoring at B", balcao, V::LojasECentroOuLojaAtual, "B", {u"102"_s}},
            {"clerk: monitoring at C", balcao, V::LojasECentroOuLojaAtual, "C", {u"103"_s}},
            {"clerk: monitoring at A", balcao, V::LojasECentroOuLojaAtual, "A", {}},
            {"clerk: finishing", balcao, V::LojasECentro, "C", {}},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        lab::FiltroOS f;
        f.visibilidade = c.visibilidade;
        f.idUsuario = c.usuario;
        f.idLojaAtual = loja[c.lojaAtual];
        EXPECT_EQ(listadas(f), c.esperadas);
    }
}

TEST_F(ListasOSTest, FiltersNarrowTheListAndBindWhatIsTyped) {
    const int a = os("A", "lab", 201);
    os("B", "conferir", 202);
    // One row carries the awkward values: an accent, a percent sign, a quote (doubled here just
    // for the SQL text) and a time in the last minute of the day.
    exec(u"UPDATE labOS SET nmPaciente = 'JOÃO 50% O''BRIEN', dtOS = '2026-03-31 23:59:00' WHERE idOS = :os"_s,
         {{u"os"_s, a}});
    const int outro =
            scalar(u"INSERT INTO tbgPessoa (nmPessoa) VALUES ('OUTRO') RETURNING idPessoa"_s)
                    .toInt();
    exec(u"INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:p, 'outro')"_s, {{u"p"_s, outro}});
    // Expectations that stay empty matter as much as the others: "JO%BRIEN" would find order 201
    // if the typed percent worked as a wildcard. The requester cases split on the user that os()
    // writes on both orders.
    const struct Case {
        const char* nome;
        std::function<void(lab::FiltroOS&)> filtra;
        QStringList esperadas;
    } casos[] = {
            {"patient name with a quote and a percent",
             [](lab::FiltroOS& f) { f.nomeCliente = u"50% O'BRIEN"_s; },
             {u"201"_s}},
            {"a typed percent is a percent, not any text",
             [](lab::FiltroOS& f) { f.nomeCliente = u"JO%BRIEN"_s; },
             {}},
            {"patient name in lower case without accents",
             [](lab::FiltroOS& f) { f.nomeCliente = u"joao 50"_s; },
             {u"201"_s}},
            {"last day includes its last minute",
             [](lab::FiltroOS& f) {
                 // Beginning and end on the same day must still give a whole day, from its
                 // midnight up to the next one.
                 f.fim = QDate(2026, 3, 31);
                 f.inicio = QDate(2026, 3, 31);
             },
             {u"201"_s}},
            {"requester", [&](lab::FiltroOS& f) { f.idSolicitante = outro; }, {}},
            {"requester is the user",
             [&](lab::FiltroOS& f) { f.idSolicitante = usuario; },
             {u"201"_s, u"202"_s}},
            {"store of the sale", [&](lab::FiltroOS& f) { f.idLojaVenda = loja["B"]; }, {u"202"_s}},
            {"activity",
             [](lab::FiltroOS& f) { f.idAtividade = lab::AtividadeConferenciaLoja; },
             {u"202"_s}},
            {"centre", [&](lab::FiltroOS& f) { f.idCentro = centroLab; }, {u"201"_s}},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new filter for each case, so that a condition set by one does not narrow the next.
        lab::FiltroOS f;
        f.idUsuario = usuario;
        c.filtra(f);
        EXPECT_EQ(listadas(f), c.esperadas);
    }
}

TEST_F(ListasOSTest, AMoveWritesItsEventAndStepTogetherAndRefusesAStaleRowOrAMissingStep) {
    const int id = os("A", "conferir", 301);
    const lab::OSListada comoListada = listada(id);
    // The destination is the workflow step's key and not its activity. The text argument is the
    // refusal used when there is no destination, so it plays no part in this move.
    lab::MoveOS(conn(), comoListada, etapa["retirada"], lab::EventoAvanco, {}, u"sem passo"_s,
                quem());
    EXPECT_EQ(daOS(id, u"idWorkflowAtividade"_s).toInt(), etapa["retirada"]);
    EXPECT_EQ(eventos(), 1);

    // The same row again: the order has moved since it was listed.
    EXPECT_THROW(lab::MoveOS(conn(), comoListada, etapa["retirada"], lab::EventoAvanco, {},
                             u"sem passo"_s, quem()),
                 db::Recusa);
    // A destination of 0 stands for "no such step". The row is listed afresh so that the refusal
    // comes from the missing step and not from staleness, and the exception is caught by hand
    // because its text is checked too.
    try {
        lab::MoveOS(conn(), listada(id), 0, lab::EventoAvanco, {},
                    u"A OS não tem atividade seguinte no workflow da loja."_s, quem());
        ADD_FAILURE() << "a move without a destination was accepted";
    } catch (const db::Recusa& e) {
        EXPECT_EQ(e.Message(), u"A OS não tem atividade seguinte no workflow da loja."_s);
    }
    // Still the one event of the accepted move: neither refusal left a trace.
    EXPECT_EQ(eventos(), 1);
}

// A delivered order is done, whether the pick-up is its workflow's last step
// or a step comes after it: it goes to that last step concluded, leaves the
// delivery list and its sale shows it concluded.
TEST_F(ListasOSTest, ADeliveryConcludesTheOrderAtTheLastStepWithTheNameAsTyped) {
    // SetUp keeps the workflow's key to itself, so it is read back from one of its steps.
    const int wf =
            scalar(u"SELECT idWorkflow FROM labWorkflowAtividade WHERE idWorkflowAtividade = :e"_s,
                   {{u"e"_s, etapa["lab"]}})
                    .toInt();
    // The order of the cases counts: the second adds a fourth step to the shared workflow, after
    // which the pick-up is no longer the last one.
    const struct Case {
        const char* nome;
        bool passoDepois; // a step after the pick-up
    } casos[] = {
            {"the pick-up is the last step", false},
            {"a step after the pick-up", true},
    };
    int codigo = 400;
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.passoDepois)
            etapa["arquivo"] =
                    novaEtapa(wf, 4, atividadeDoCentro(centroLab, novaAtividade(u"ARQUIVO"_s)));
        const int id = os("A", "retirada", ++codigo);
        // The name starts with a space and has two in the middle. The event puts one space of its
        // own after the bracket, hence the two in "(  Maria"; trimming or collapsing the name
        // would give a different text.
        lab::EntregaOS(conn(), listada(id), u" Maria  da Silva"_s, quem());
        // Without a later step the order stays at the pick-up and just its status changes; with
        // one it is carried on to the step "arquivo".
        EXPECT_EQ(daOS(id, u"idWorkflowAtividade"_s).toInt(),
                  etapa[c.passoDepois ? "arquivo" : "retirada"]);
        EXPECT_EQ(daOS(id, u"idStatusOS"_s).toInt(), lab::StatusOSConcluida);
        EXPECT_FALSE(daOS(id, u"dtAtendida"_s).isNull());
        EXPECT_EQ(scalar(u"SELECT dsEvento FROM labEventoOS WHERE idOS = :os"_s, {{u"os"_s, id}})
                          .toString(),
                  u"Realizada Entrega :  (  Maria  da Silva )"_s);
        EXPECT_EQ(scalar(u"SELECT idTipoEventoOS FROM labEventoOS WHERE idOS = :os"_s,
                         {{u"os"_s, id}})
                          .toInt(),
                  lab::EventoFinalizacao);
        // The filter leaves exibirConcluidas at its default, so a concluded order drops out even
        // though its store still matches.
        lab::FiltroOS entregas;
        entregas.visibilidade = lab::VisibilidadeOS::LojasDoUsuario;
        entregas.idUsuario = usuario;
        EXPECT_FALSE(listadas(entregas).contains(QString::number(codigo)));
        EXPECT_EQ(
                scalar(u"SELECT S.nmStatusOS FROM labOS O JOIN labStatusOS S ON S.idStatusOS = O.idStatusOS WHERE O.idOS = :os"_s,
                       {{u"os"_s, id}})
                        .toString(),
                u"Concluída"_s);
    }
}

TEST_F(ListasOSTest, ARejectionAndItsNoticeAreOneWrite) {
    const int id = os("A", "lab", 501);
    // The picture is taken before the requester is removed and then corrected by hand, so it
    // agrees with the row. The refusal therefore comes from having nobody to notify and not from a
    // stale row.
    lab::OSListada semSolicitante = listada(id);
    exec(u"UPDATE labOS SET idUsuario = NULL WHERE idOS = :os"_s, {{u"os"_s, id}});
    semSolicitante.idUsuario = 0;
    EXPECT_THROW(lab::RejeitaOS(conn(), semSolicitante, u"Receita ilegível, refazer a medição"_s,
                                quem()),
                 db::Recusa);
    // The rejection fails as a whole when its notice has no recipient: no event is written and the
    // order stays open.
    EXPECT_EQ(eventos(), 0);
    EXPECT_EQ(daOS(id, u"idStatusOS"_s).toInt(), lab::StatusOSAberta);

    exec(u"UPDATE labOS SET idUsuario = :u WHERE idOS = :os"_s, {{u"u"_s, usuario}, {u"os"_s, id}});
    // With the requester back and the order listed anew the same call goes through, and the notice
    // carries the order's key and goes to the requester.
    lab::RejeitaOS(conn(), listada(id), u"Receita ilegível, refazer a medição"_s, quem());
    EXPECT_EQ(daOS(id, u"idStatusOS"_s).toInt(), lab::StatusOSRejeitada);
    EXPECT_EQ(scalar(u"SELECT idUsuarioNotifica FROM proNotificacao WHERE idChaveTabela = :os"_s,
                     {{u"os"_s, id}})
                      .toInt(),
              usuario);
}

TEST_F(ListasOSTest, FinishingSeveralIsAllOrNone) {
    // The three differ in store and step, so finishing has to work from the middle of the workflow
    // too and not just from the step before the last.
    const QList<int> ids = {os("A", "lab", 601), os("A", "conferir", 602), os("B", "lab", 603)};
    QList<lab::OSListada> lista;
    for (int id : ids) lista << listada(id);
    // The second moved on after the list was built.
    exec(u"UPDATE labOS SET idWorkflowAtividade = :e WHERE idOS = :os"_s,
         {{u"e"_s, etapa["retirada"]}, {u"os"_s, ids[1]}});
    // The stale row is the second. The first was still current and could have been written before
    // the refusal, so the zero counts below show that its work was undone as well.
    EXPECT_THROW(lab::FinalizaOS(conn(), lista, quem()), db::Recusa);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM labOS WHERE idStatusOS = 10"_s).toInt(), 0);
    EXPECT_EQ(eventos(), 0);

    // Listing the one stale row again is enough. The other two pictures still agree with the
    // database, which they could not if the refused call had changed anything.
    lista[1] = listada(ids[1]);
    lab::FinalizaOS(conn(), lista, quem());
    for (int id : ids) {
        EXPECT_EQ(daOS(id, u"idStatusOS"_s).toInt(), lab::StatusOSConcluida);
        // All three end at the pick-up, the workflow's last step, including the second order,
        // which was there already.
        EXPECT_EQ(daOS(id, u"idWorkflowAtividade"_s).toInt(), etapa["retirada"]);
    }
    // One event for each order finished, with the shared text, although the user confirmed just
    // once.
    EXPECT_EQ(
            scalar(u"SELECT COUNT(*) FROM labEventoOS WHERE dsEvento = :d AND idTipoEventoOS = 6"_s,
                   {{u"d"_s, lab::TextoFinalizacaoMultipla}})
                    .toInt(),
            3);
}

TEST_F(ListasOSTest, TheFinishingFormAsksOnceNamingTheCount) {
    Local->dtServidor = QDateTime::currentDateTime();
    os("A", "lab", 701);
    os("A", "lab", 702);
    TfrmFinalizacaoOSMultiplas f;
    f.show();
    ASSERT_EQ(f.LSV->topLevelItemCount(), 2);
    // Each reply is queued before the click that needs it, because the click runs its handler to
    // the end, dialogs included, before the next line is reached. With nothing ticked the form
    // asks for a selection and goes no further.
    dialogs->answer(mrOk, u"Selecione as OS que deseja Finalizar"_s);
    QTest::mouseClick(f.btnFinalizar, Qt::LeftButton);
    for (int i = 0; i < 2; ++i) f.LSV->topLevelItem(i)->setCheckState(0, Qt::Checked);
    // Answering no writes nothing and keeps both ticks, so the next click asks about the same two
    // orders without ticking them again.
    dialogs->answer(mrNo, u"Confirma a finalização de 2 OS ?"_s);
    QTest::mouseClick(f.btnFinalizar, Qt::LeftButton);
    EXPECT_EQ(eventos(), 0);
    dialogs->answer(mrYes, u"Confirma a finalização de 2 OS ?"_s);
    dialogs->answer(mrOk, u"OS Finalizadas com Sucesso!"_s);
    QTest::mouseClick(f.btnFinalizar, Qt::LeftButton);
    EXPECT_EQ(eventos(), 2);
    // Once finished the orders are concluded, so the refreshed list no longer holds them.
    EXPECT_EQ(f.LSV->topLevelItemCount(), 0);
}

TEST_F(ListasOSTest, TrackingSendsAnOrderOnToPickUpAndRecordsItsDelivery) {
    const int id = os("A", "conferir", 801);
    os("C", "conferir", 802); // not the user's store: not listed
    TfrmAcompanhamentoOS f;
    f.show();
    // Just one row, since the order of store C stays out. The fetch of item 0 below relies on
    // this.
    ASSERT_EQ(f.LSV->topLevelItemCount(), 1);
    EXPECT_EQ(f.lblTotalOS->text(), u"TOTAL OS\n1"_s);
    f.LSV->setCurrentItem(f.LSV->topLevelItem(0));
    dialogs->answer(mrYes, u"Confirma Modificação Para a Atividade AGUARDANDO RETIRADA ?"_s);
    // The order waits at the check, so the change offered is the one to the pick-up, and the
    // confirmation names that activity.
    QTest::mouseClick(f.tbModificar, Qt::LeftButton);
    EXPECT_EQ(daOS(id, u"idWorkflowAtividade"_s).toInt(), etapa["retirada"]);

    // The item is fetched again instead of being kept from before the move, since a pointer to it
    // would dangle if the list was rebuilt.
    f.LSV->setCurrentItem(f.LSV->topLevelItem(0));
    // The handler stands in for the user: it types the receiver's name, presses save and returns
    // the result that the press left on the dialog. The fields are found by object name, so
    // renaming them in the form breaks this test with a null pointer.
    dialogs->onModal(u"frmModificarAtividade"_s, [](QDialog& d) {
        d.show();
        d.findChild<QLineEdit*>(u"edtNome"_s)->setText(u"ANA"_s);
        QTest::mouseClick(d.findChild<QPushButton*>(u"btnGravar"_s), Qt::LeftButton);
        return d.result();
    });
    dialogs->answer(mrYes, u"Confirmar Entrega ?"_s);
    QTest::mouseClick(f.tbConfirmar, Qt::LeftButton);
    // The move above wrote an event too, so the newest one is read to get the delivery.
    EXPECT_EQ(scalar(u"SELECT dsEvento FROM labEventoOS ORDER BY idEventoOS DESC LIMIT 1"_s)
                      .toString(),
              u"Realizada Entrega :  ( ANA )"_s);
    // Delivered, it is no longer waiting: the list holds it only with the concluded ones.
    EXPECT_EQ(f.LSV->topLevelItemCount(), 0);
    // Ticking the box is followed by a press of the filter button, and the list is judged after
    // that search.
    f.ChkExibirConcluidas->setChecked(true);
    QTest::mouseClick(f.btnFiltrar, Qt::LeftButton);
    EXPECT_EQ(f.LSV->topLevelItemCount(), 1);
}

// Two numbers outside the range, 99 and -1, must give the same picture. Each of 0 to 10 must
// differ from it and from the others; starting the inner loop at a + 1 compares each of the 55
// pairs once. Pictures are compared pixel by pixel, so two numbers sharing a drawing fail.
TEST(FigurasStatusOS, EachPictureNumberHasItsOwnPictureAndAnUnknownOneAFallback) {
    const auto imagem = [](int n) { return Icones::StatusOS(n).pixmap(16, 16).toImage(); };
    const QImage reserva = imagem(99);
    EXPECT_FALSE(reserva.isNull());
    EXPECT_EQ(imagem(-1), reserva);
    for (int a = 0; a <= 10; ++a) {
        EXPECT_NE(imagem(a), reserva) << a;
        for (int b = a + 1; b <= 10; ++b) EXPECT_NE(imagem(a), imagem(b)) << a << " " << b;
    }
}

// Both lists draw the row's status picture; an order waiting at pick-up or at
// the agency shows the delivery picture whatever its status.
TEST_F(ListasOSTest, TheRowsPictureFollowsItsStatusAndADeliveryStepShowsTheDeliveryPicture) {
    const int wf =
            scalar(u"SELECT idWorkflow FROM labWorkflowAtividade WHERE idWorkflowAtividade = :e"_s,
                   {{u"e"_s, etapa["lab"]}})
                    .toInt();
    // SetUp's workflow has no agency step, so one is added as the fourth, in a centre of its own.
    etapa["agencia"] =
            novaEtapa(wf, 4, atividadeDoCentro(novoCentro(u"AGÊNCIA"_s), lab::AtividadeAgencia));
    os("B", "conferir", 901);
    // The order is created while the arguments are built, so it exists by the time the update
    // runs.
    exec(u"UPDATE labOS SET idStatusOS = :s WHERE idOS = :os"_s,
         {{u"s"_s, lab::StatusOSRejeitada}, {u"os"_s, os("B", "conferir", 902)}});
    exec(u"UPDATE labOS SET idStatusOS = :s WHERE idOS = :os"_s,
         {{u"s"_s, lab::StatusOSRejeitada}, {u"os"_s, os("B", "retirada", 903)}});
    os("B", "agencia", 904);
    // Orders 902 and 903 have the same rejected status and differ just in their step: at the check
    // the status picture shows, at the pick-up picture 4 replaces it.
    const std::map<QString, int> esperada{
            {u"901"_s, 1}, {u"902"_s, lab::StatusOSRejeitada}, {u"903"_s, 4}, {u"904"_s, 4}};
    // Both forms go through the same checks, with the column of the order's code as the one
    // difference. The ASSERTs end this lambda alone, so a failure in the first form does not keep
    // the second from being checked.
    const auto confere = [&](QTreeWidget* lista, int colunaOS) {
        ASSERT_EQ(lista->topLevelItemCount(), 4);
        for (int i = 0; i < lista->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lista->topLevelItem(i);
            const QString cd = item->text(colunaOS);
            ASSERT_EQ(esperada.count(cd), 1u) << cd.toStdString();
            EXPECT_EQ(item->icon(0).pixmap(16, 16).toImage(),
                      Icones::StatusOS(esperada.at(cd)).pixmap(16, 16).toImage())
                    << cd.toStdString();
            // The first column shows the status by its picture alone, with no text beside it.
            EXPECT_TRUE(item->text(0).isEmpty());
        }
    };
    {
        // The block closes this form before the second one opens, so the two are not on screen
        // together.
        TfrmAcompanhamentoOS f;
        f.show();
        confere(f.LSV, 1);
    }
    TfrmMonitoramentoSolicitacoes f;
    f.show();
    confere(f.LSV, TfrmMonitoramentoSolicitacoes::ColOS);
}

TEST_F(ListasOSTest, MonitoringRejectsOnceSortsCodesAsNumbersAndKeepsObservations) {
    os("A", "lab", 9);
    const int dez = os("A", "lab", 10);
    // An old date puts order 10 below order 9 in the newest-first list, although it was created
    // later.
    exec(u"UPDATE labOS SET dtOS = '2020-01-01 08:00:00' WHERE idOS = :os"_s, {{u"os"_s, dez}});
    // Rights and centres are emptied and filled here, so what the form allows depends on these
    // entries and not on what the login left behind.
    Local->OperacoesLaboratorio.Clear();
    for (const char* o : {"6", "7"}) Local->OperacoesLaboratorio.Add(QString::fromLatin1(o));
    Local->CentrosUsuario.Clear();
    Local->CentrosUsuario.Add(QString::number(centroLab));
    TfrmMonitoramentoSolicitacoes f;
    f.show();
    ASSERT_EQ(f.LSV->topLevelItemCount(), 2);
    // Newest first, then by code as a number in either direction.
    EXPECT_EQ(f.LSV->topLevelItem(0)->text(TfrmMonitoramentoSolicitacoes::ColOS), u"9"_s);
    f.LSVColumnClick(TfrmMonitoramentoSolicitacoes::ColOS);
    // Reads the first row at each call, since sorting moves the rows and a value kept from before
    // would be out of date.
    const auto primeiro = [&] {
        return f.LSV->topLevelItem(0)->text(TfrmMonitoramentoSolicitacoes::ColOS);
    };
    const QString antes = primeiro();
    f.LSVColumnClick(TfrmMonitoramentoSolicitacoes::ColOS);
    EXPECT_NE(primeiro(), antes);
    // The test accepts either direction first and asks just that the second click reverses it.
    EXPECT_TRUE((antes == u"9"_s && primeiro() == u"10"_s) ||
                (antes == u"10"_s && primeiro() == u"9"_s));

    // The code 10 row: in the user's centre, so it may be changed.
    for (int i = 0; i < 2; ++i)
        if (f.LSV->topLevelItem(i)->text(TfrmMonitoramentoSolicitacoes::ColOS) == u"10"_s)
            f.LSV->setCurrentItem(f.LSV->topLevelItem(i));
    EXPECT_TRUE(f.tbModificar->isEnabled());
    // The reason is put straight into the dialog's msg and mrOk returned, in place of typing it
    // and pressing the button. The cast relies on the class name given to onModal.
    dialogs->onModal(u"TfrmMensagemJustificativa"_s, [](QDialog& d) {
        auto& j = static_cast<TfrmMensagemJustificativa&>(d);
        EXPECT_EQ(j.windowTitle(), u"Motivo"_s);
        j.msg = u"Receita vencida, pedir nova ao cliente"_s;
        return static_cast<int>(mrOk);
    });
    dialogs->answer(mrOk, u"OS rejeitada com Sucesso"_s);
    QTest::mouseClick(f.tbRejeitar, Qt::LeftButton);
    EXPECT_EQ(daOS(dez, u"idStatusOS"_s).toInt(), lab::StatusOSRejeitada);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM proNotificacao WHERE idChaveTabela = :os"_s,
                     {{u"os"_s, dez}})
                      .toInt(),
              1);

    // Listed again: the rejected order is refused without asking why.
    for (int i = 0; i < 2; ++i)
        if (f.LSV->topLevelItem(i)->text(TfrmMonitoramentoSolicitacoes::ColOS) == u"10"_s)
            f.LSV->setCurrentItem(f.LSV->topLevelItem(i));
    // Just the message is queued and no reason dialog, so the form has to notice the earlier
    // rejection before it asks why.
    dialogs->answer(mrOk, u"A OS já foi rejeitada!"_s);
    QTest::mouseClick(f.tbRejeitar, Qt::LeftButton);

    // The same dialog serves rejections and observations and its title tells them apart: "Motivo"
    // there, the order's code here. The order selected above still takes an observation after its
    // rejection.
    dialogs->onModal(u"TfrmMensagemJustificativa"_s, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"OS: 10"_s);
        static_cast<TfrmMensagemJustificativa&>(d).msg = u"Cliente pediu urgência na entrega"_s;
        return static_cast<int>(mrOk);
    });
    dialogs->answer(mrOk, u"Observação Salva com Sucesso pra OS"_s);
    QTest::mouseClick(f.btnObservacao, Qt::LeftButton);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM labEventoOS WHERE idOS = :os AND idTipoEventoOS = 8"_s,
                     {{u"os"_s, dez}})
                      .toInt(),
              1);
}

// Every step of the workflow, an agency step, orders at each step of every
// status, a cancelled sale, a lens line, a sale unit and a requester no
// longer a user: each list reads as it did, by the keys, once per search.
TEST_F(ListasOSTest, TheListsReadAsTheOldStatementDidAndByTheirIndexes) {
    const int wf = scalar(u"SELECT idWorkflow FROM labWorkflowAtividade WHERE "
                          "idWorkflowAtividade = :e"_s,
                          {{u"e"_s, etapa["lab"]}})
                           .toInt();
    // The agency step is placed in the centre of the check step, which is read back because SetUp
    // does not keep it. The user is not in that centre, so orders at the agency reach him through
    // their store alone.
    const int centroLoja = scalar(u"SELECT AC.idCentroResponsabilidade FROM labWorkflowAtividade "
                                  "WA JOIN labAtividadeCentro AC ON AC.idAtividadeCentro = "
                                  "WA.idAtividadeCentro WHERE WA.idWorkflowAtividade = :e"_s,
                                  {{u"e"_s, etapa["conferir"]}})
                                   .toInt();
    etapa["agencia"] = novaEtapa(wf, 4, atividadeDoCentro(centroLoja, lab::AtividadeAgencia));
    const int a1 = os("A", "lab", 401);
    const int a2 = os("A", "retirada", 402);
    const int b1 = os("B", "conferir", 403);
    const int b2 = os("B", "agencia", 404);
    os("C", "lab", 405);
    // Concluded below, so it tells the searches that ask for concluded orders from those that do
    // not.
    const int feita = os("A", "retirada", 406);
    exec(u"UPDATE labOS SET idStatusOS = :s WHERE idOS = :os"_s,
         {{u"s"_s, lab::StatusOSConcluida}, {u"os"_s, feita}});
    // Dated in February, so the March case has to leave it out, while the case of cancelled sales
    // must find just this one.
    exec(u"UPDATE labOS SET flVendaCancelada = 1, dtOS = '2026-02-10 08:00:00' WHERE idOS = :os"_s,
         {{u"os"_s, b1}});
    // Without a requester the join to the users finds nothing; both statements have to keep the
    // row with an empty name.
    exec(u"UPDATE labOS SET dtOS = '2026-03-05 17:30:00', idUsuario = NULL WHERE idOS = :os"_s,
         {{u"os"_s, a2}});
    exec(u"UPDATE labOS SET dtOS = '2026-03-06 09:00:00' WHERE idOS = :os"_s, {{u"os"_s, b2}});
    const int unidade = scalar(u"INSERT INTO tbgUnidade (cdUnidade, nmUnidade, idLoja) VALUES (7, "
                               "'QUIOSQUE', :l) RETURNING idUnidade"_s,
                               {{u"l"_s, loja["A"]}})
                                .toInt();
    // Just this sale gets a unit; the others must read as unit 0, 'LOJA MATRIZ', in both
    // statements.
    exec(u"UPDATE tbgVenda SET idUnidade = :u WHERE idVenda = (SELECT idVenda FROM labOS WHERE "
         "idOS = :os)"_s,
         {{u"u"_s, unidade}, {u"os"_s, a1}});

    using V = lab::VisibilidadeOS;
    // The cases set only filters that listaAntiga knows. It ignores the patient's name, the
    // requester and the centre, so a case using one of these would compare a narrowed list with a
    // full one.
    const struct Case {
        const char* nome;
        std::function<void(lab::FiltroOS&)> filtra;
    } casos[] = {
            {"tracking", [](lab::FiltroOS&) {}},
            {"tracking with the concluded", [](lab::FiltroOS& f) { f.exibirConcluidas = true; }},
            {"monitoring at B",
             [&](lab::FiltroOS& f) {
                 f.visibilidade = V::LojasECentroOuLojaAtual;
                 f.idLojaAtual = loja["B"];
             }},
            {"finishing", [](lab::FiltroOS& f) { f.visibilidade = V::LojasECentro; }},
            {"a month",
             [](lab::FiltroOS& f) {
                 f.inicio = QDate(2026, 3, 1);
                 f.fim = QDate(2026, 3, 31);
                 f.exibirConcluidas = true;
             }},
            {"store of the sale", [&](lab::FiltroOS& f) { f.idLojaVenda = loja["A"]; }},
            {"agency activity", [](lab::FiltroOS& f) { f.idAtividade = lab::AtividadeAgencia; }},
            {"cancelled sales", [](lab::FiltroOS& f) { f.somenteCanceladas = true; }},
    };
    // Sums the rows of all cases, because two empty lists are equal as well and would prove
    // nothing.
    int linhas = 0;
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        lab::FiltroOS f;
        f.idUsuario = usuario;
        c.filtra(f);
        // Each statement has its own set of values: the old one fills this one, the new one brings
        // its own along with its text.
        db::Params antigos;
        const QString antiga = listaAntiga(conn().dialect(), f, antigos);
        const lab::ConsultaOS nova = lab::MontaConsultaOS(conn().dialect(), f);
        const QStringList velho = mesmaslinhas::linhas(conn().execute(antiga, antigos));
        EXPECT_EQ(mesmaslinhas::linhas(conn().execute(nova.sql, nova.params)), velho);
        linhas += velho.size();
        const plano::Plano p = plano::explica(conn(), nova.sql, nova.params);
        // Of the entries the plan reports as copied, those whose names begin with "vw" are kept,
        // the prefix of the views. A view among them fails the test, and the plan's text is
        // printed to show where.
        QStringList copiadas;
        for (const QString& v : p.copiadas)
            if (v.startsWith(u"vw"_s, Qt::CaseInsensitive)) copiadas << v;
        EXPECT_THAT(copiadas, ::testing::IsEmpty()) << qPrintable(p.texto());
        EXPECT_THAT(p.lidasInteirasDentre({u"V"_s, u"tbgVenda"_s, u"X"_s, u"Y"_s}),
                    ::testing::IsEmpty())
                << qPrintable(p.texto());
        // The orders are read by request day or, without one, from those not
        // concluded: every order of the chain only when all were asked for.
        if (f.inicio.isValid() || !f.exibirConcluidas) {
            // A scan of the index of the orders not concluded reads those only.
            QStringList todas;
            // A plan is worded differently by each database: SQLite writes "SCAN OS", PostgreSQL
            // "Scan on os". Both are looked for so that the check holds on either. It is skipped
            // for just one case, tracking with the concluded, which has no start date and asks for
            // all orders.
            for (const QString& l : p.linhas)
                if ((l.contains(u"SCAN OS"_s) || l.contains(u"Scan on os"_s)) &&
                    !l.contains(u"["_s) && !l.contains(u"ix_labOS_aberta"_s, Qt::CaseInsensitive))
                    todas << l;
            EXPECT_THAT(todas, ::testing::IsEmpty()) << qPrintable(p.texto());
        }
    }
    // The cases return at least 19 rows: 4 for tracking, 5 with the concluded, 3 monitoring at B,
    // 1 finishing, 2 or more for the month, 2 for store A, 1 at the agency and 1 cancelled.
    EXPECT_GT(linhas, 15);

    // Opening either list sends its statement once, and nothing twice.
    {
        // The counter is made before the form so that it sees the statements sent while the form
        // is built and shown. The block ends it before the next one starts, which keeps the two
        // counts apart.
        plano::ContaComandos conta(conn());
        TfrmAcompanhamentoOS f;
        f.show();
        EXPECT_EQ(conta.vezes(u"FROM labOS OS"_s), 1);
        EXPECT_THAT(conta.repetidos(), ::testing::IsEmpty());
    }
    {
        plano::ContaComandos conta(conn());
        TfrmMonitoramentoSolicitacoes f;
        f.show();
        // The statement is recognised by its FROM clause and alias, so changing that alias in the
        // query means changing it here and in the plan check above.
        EXPECT_EQ(conta.vezes(u"FROM labOS OS"_s), 1);
        EXPECT_THAT(conta.repetidos(), ::testing::IsEmpty());
    }
}

} // namespace
