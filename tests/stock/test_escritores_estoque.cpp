// Every writer of a shop's stock checks what it writes where it writes it: no
// stock below zero unless the product allows it for that movement (and then
// under the movement's operation, kept on the line), a receipt brings in at
// most what the note holds, a stock row with history is never deleted, each
// writer wants its operation, and every refusal names the product. Over a few
// hundred random operations through the same procedures and services the
// forms use, the stock always equals its movement lines.
#include "StockTest.h"
#include "platform/db/StoredProc.h"
#include "core/Movimentos.h"

#include <functional>
#include <map>
#include <random>

namespace {

// The operations of the stock writers.
constexpr int OperacaoAlterarEstoque = 100000045, OperacaoConfirmaRemessa = 100000040,
              OperacaoFinalizaBalanco = 100000079, OperacaoCorrigeEstoqueBalanco = 100000770,
              OperacaoVenda = 100000042, OperacaoNotaFiscal = 100000088,
              OperacaoImportacaoNota = 100000015, OperacaoAlteraProdutoVenda = 100000116,
              OperacaoAlterarEstoqueLote = 100000236, OperacaoImportacaoLegado = 100000018;

constexpr int Venda = 3, Acerto = 4, EntradaNFe = 9, SaidaNFe = 11, NotaFornecedor = 14;

// What a refused call said; empty when it went through.
QString recusa(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const std::exception& e) {
        return ivelo::exceptionMessage(e);
    }
    return {};
}

} // namespace

class EscritoresEstoque : public StockTest {
public: // the tables of cases act on the fixture through it
    using IveloTest::conn;
    using IveloTest::scalar;
    using StockTest::criaNota;
    using StockTest::movimenta;
    void SetUp() override {
        StockTest::SetUp();
        loja = criaLoja(QStringLiteral("CENTRO"));
        outra = criaLoja(QStringLiteral("NORTE"));
    }

    // A product with its stock in the shop brought in by a correction, as the
    // stock form does, so the row's history is its movement lines.
    int produtoCom(const QString& codigo, int quantidade, int idLoja, bool semContagem = false,
                   int grupo = 1) {
        const int p = criaProduto({codigo, QStringLiteral("PRODUTO ") + codigo, {}, grupo});
        if (semContagem)
            exec(QStringLiteral("UPDATE tbgProduto SET flSemContagem = 1 WHERE idProduto = :p"),
                 {{QStringLiteral("p"), p}});
        db::StoredProc sp(&conn(), QStringLiteral("SPIestProdutoLoja"));
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idProduto")).Value = p;
        sp.ParamByName(QStringLiteral("@qtAtual")).Value = quantidade;
        sp.ParamByName(QStringLiteral("@qtIdeal")).Value = 0;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = estoquista();
        sp.ParamByName(QStringLiteral("@Descricao")).Value =
                QStringLiteral("ESTOQUE INICIAL DO TESTE");
        sp.ExecProc();
        return p;
    }
    int linhaDe(int idProduto, int idLoja) {
        return scalar(QStringLiteral("SELECT idProdutoLoja FROM estProdutoLoja WHERE idProduto = "
                                     ":p AND idLoja = :l"),
                      {{QStringLiteral("p"), idProduto}, {QStringLiteral("l"), idLoja}})
                .toInt();
    }
    void corrige(int idProdutoLoja, int quantidade) {
        db::StoredProc sp(&conn(), QStringLiteral("SPUestProdutoLoja_MANUAL2"));
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = idProdutoLoja;
        sp.ParamByName(QStringLiteral("@qtAtual")).Value = quantidade;
        sp.ParamByName(QStringLiteral("@qtIdeal")).Value = 0;
        sp.ParamByName(QStringLiteral("@qtAtualAnterior")).Value = scalar(
                QStringLiteral("SELECT qtAtual FROM estProdutoLoja WHERE idProdutoLoja = :id"),
                {{QStringLiteral("id"), idProdutoLoja}});
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@Descricao")).Value =
                QStringLiteral("CONFERÊNCIA DO BALCÃO DA LOJA");
        sp.ExecProc();
    }
    // An NF-e from one shop to another: both movements in one transaction, as its emission writes them.
    void transfere(int idProduto, int quantidade, int de, int para) {
        db::TransactionGuard tx(conn());
        movimenta(SaidaNFe, de, {{idProduto, quantidade}});
        movimenta(EntradaNFe, para, {{idProduto, quantidade}});
        tx.Commit();
    }
    int novoBalanco(int idLoja) {
        db::StoredProc sp(&conn(), QStringLiteral("SPIestBalanco"));
        sp.ParamByName(QStringLiteral("@idBalanco")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@cdBalanco")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idResponsavel")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        sp.ParamByName(QStringLiteral("@flPendente")).Value = 1;
        sp.ExecProc();
        return sp.ParamByName(QStringLiteral("@idBalanco")).Value.toInt();
    }
    // A line of a count as the form saves it: what was counted against the stock read at the scan.
    void conta(int idBalanco, int idProdutoLoja, int contados, int estoqueNaContagem) {
        db::StoredProc sp(&conn(), QStringLiteral("SPIestBalancoProduto"));
        sp.ParamByName(QStringLiteral("@idBalanco")).Value = idBalanco;
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = idProdutoLoja;
        sp.ParamByName(QStringLiteral("@qtIdentificado")).Value = estoqueNaContagem;
        sp.ParamByName(QStringLiteral("@qtContagem")).Value = contados;
        sp.ParamByName(QStringLiteral("@qtEstoqueContagem")).Value = estoqueNaContagem;
        sp.ParamByName(QStringLiteral("@vlCusto")).Value = 0;
        sp.ParamByName(QStringLiteral("@vlVenda")).Value = 0;
        sp.ExecProc();
    }
    void finaliza(int idBalanco) {
        db::StoredProc sp(&conn(), QStringLiteral("prFinalzaBalanco"));
        sp.ParamByName(QStringLiteral("@idBalanco")).Value = idBalanco;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
    }
    // Brings units of a note's product into its shop, as the receipt confirmation does per line.
    void recebe(int idNota, int idProduto, int quantidade, int idLoja) {
        db::StoredProc sp(&conn(), QStringLiteral("SPIestAlteraEstoqueLoja"));
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idProduto")).Value = idProduto;
        sp.ParamByName(QStringLiteral("@qtAtual")).Value = quantidade;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        sp.ParamByName(QStringLiteral("@idNota")).Value = idNota;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ExecProc();
    }
    // The stock of every row equals the sum of what its movement lines did to it.
    QStringList divergencias() {
        const db::ResultSet r = conn().execute(
                QStringLiteral("SELECT PL.idProdutoLoja, PL.qtAtual, COALESCE((SELECT "
                               "SUM(MP.qtEstoque) FROM estMovimentoProduto MP "
                               "WHERE MP.idProdutoLoja = PL.idProdutoLoja), 0) FROM estProdutoLoja "
                               "PL ORDER BY PL.idProdutoLoja"));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.cell(i, 1).toLongLong() != r.cell(i, 2).toLongLong())
                out << QStringLiteral("estoque %1: %2, linhas %3")
                                .arg(r.cell(i, 0).toString(), r.cell(i, 1).toString(),
                                     r.cell(i, 2).toString());
        return out;
    }
    int loja = 0, outra = 0;
};

// Each writer taking a shop below zero. System 10, shelf counted 1 and then 3
// sold since the scan is the count's case.
TEST_F(EscritoresEstoque, NoWriterTakesTheStockBelowZeroAndTheRefusalNamesTheProduct) {
    // Each writer's own operation: what is refused here is the stock below zero.
    concede({OperacaoAlterarEstoque, OperacaoFinalizaBalanco, OperacaoVenda, OperacaoNotaFiscal});
    struct Caso {
        const char* nome;
        int estoqueInicial;
        std::function<void(EscritoresEstoque&, int idProduto)> acao;
        int estoqueDepois; // what the shop holds after the refusal
    };
    const Caso casos[] = {
            {"a correction by hand to -2", 5,
             [](EscritoresEstoque& t, int p) { t.corrige(t.linhaDe(p, t.loja), -2); }, 5},
            {"a sale's stock-out line of 5 out of 3", 3,
             [](EscritoresEstoque& t, int p) {
                 t.movimenta(Venda, t.loja, {{p, 5}});
             },
             3},
            {"an exit NF-e line of 5 out of 3", 3,
             [](EscritoresEstoque& t, int p) {
                 t.movimenta(SaidaNFe, t.loja, {{p, 5}});
             },
             3},
            {"a transfer of 5 out of 3 to another shop", 3,
             [](EscritoresEstoque& t, int p) { t.transfere(p, 5, t.loja, t.outra); }, 3},
            {"finishing a count after 3 sold since the scan", 10,
             [](EscritoresEstoque& t, int p) {
                 const int balanco = t.novoBalanco(t.loja);
                 t.conta(balanco, t.linhaDe(p, t.loja), 1, 10);
                 t.movimenta(Venda, t.loja, {{p, 3}});
                 t.finaliza(balanco);
             },
             7},
    };
    int codigo = 500;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const QString cd = QString::number(++codigo);
        const int p = produtoCom(cd, k.estoqueInicial, loja);
        const QString mensagem = recusa([&] { k.acao(*this, p); });
        EXPECT_TRUE(mensagem.contains(cd + QStringLiteral(" - PRODUTO ") + cd))
                << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QStringLiteral("CENTRO"))) << mensagem.toStdString();
        EXPECT_EQ(estoque(p, loja).toInt(), k.estoqueDepois);
        EXPECT_TRUE(estoque(p, outra).isNull() || estoque(p, outra).toInt() == 0)
                << "the transfer's entry went with its exit";
        EXPECT_EQ(divergencias(), QStringList());
    }
    // The count that would have gone below zero is still open, to be scanned again.
    EXPECT_EQ(
            scalar(QStringLiteral("SELECT COUNT(*) FROM estBalanco WHERE flPendente = 1")).toInt(),
            1);
}

// A sale or an exit NF-e may take a product registered with "Permite estoque
// negativo" (and the sale a lens, which it orders) below zero: only for a
// user holding that movement's operation, which the line keeps. Nothing else
// goes below zero, the correction by hand of such a product included.
TEST_F(EscritoresEstoque, BelowZeroOnlyWhereTheProductAllowsItUnderTheMovementsOperation) {
    struct Caso {
        const char* nome;
        bool semContagem;
        int grupo;
        int tipo;
        QList<int> operacoes;
        QVariant operacaoGravada; // null: refused
    };
    const Caso casos[] = {
            {"a sale of a product without stock control",
             true,
             1,
             Venda,
             {OperacaoVenda},
             OperacaoVenda},
            {"the same sale by a user without the sale's operation", true, 1, Venda, {}, {}},
            {"a sale of a lens", false, 2, Venda, {OperacaoVenda}, OperacaoVenda},
            {"an exit NF-e of a product without stock control",
             true,
             1,
             SaidaNFe,
             {OperacaoNotaFiscal},
             OperacaoNotaFiscal},
            {"the same NF-e by a user without the NF-e's operation",
             true,
             1,
             SaidaNFe,
             {OperacaoVenda},
             {}},
            {"an exit NF-e of a lens with stock control",
             false,
             2,
             SaidaNFe,
             {OperacaoNotaFiscal},
             {}},
            {"a sale of a counted product",
             false,
             1,
             Venda,
             {OperacaoVenda, OperacaoNotaFiscal},
             {}},
    };
    int codigo = 600;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const QString cd = QString::number(++codigo);
        const int p = produtoCom(cd, 3, loja, k.semContagem, k.grupo);
        logaCom(k.operacoes, QStringLiteral("VENDEDOR %1").arg(cd));
        const QString mensagem = recusa([&] { movimenta(k.tipo, loja, {{p, 5}}); });
        if (k.operacaoGravada.isNull()) {
            EXPECT_TRUE(mensagem.contains(cd + QStringLiteral(" - PRODUTO ") + cd))
                    << mensagem.toStdString();
            EXPECT_EQ(estoque(p, loja).toInt(), 3);
        } else {
            EXPECT_EQ(mensagem, QString());
            EXPECT_EQ(estoque(p, loja).toInt(), -2);
            EXPECT_EQ(scalar(QStringLiteral("SELECT cdOperacaoNegativo FROM estMovimentoProduto "
                                            "WHERE idProduto = :p AND qtEstoque < 0"),
                             {{QStringLiteral("p"), p}})
                              .toInt(),
                      k.operacaoGravada.toInt());
        }
        EXPECT_EQ(divergencias(), QStringList());
    }
    // A correction by hand never sets a negative figure, whatever the product allows.
    const int p = produtoCom(QStringLiteral("699"), 3, loja, true);
    logaCom({OperacaoAlterarEstoque, OperacaoVenda}, QStringLiteral("GERENTE"));
    EXPECT_TRUE(recusa([&] {
                    corrige(linhaDe(p, loja), -1);
                }).contains(QStringLiteral("699 - PRODUTO 699")));
    EXPECT_EQ(estoque(p, loja).toInt(), 3);
}

// Each writer of stock checks its own operation where it writes, whatever the
// form did; the refusal names the product and writes nothing.
TEST_F(EscritoresEstoque, EachStockWriterWantsItsOperation) {
    concede({OperacaoImportacaoNota}); // the note imported by the back office
    const int p = produtoCom(QStringLiteral("700"), 4, loja);
    const int vazio = criaProduto({QStringLiteral("701"), QStringLiteral("PRODUTO 701")});
    const int nota =
            criaNota(QStringLiteral("7000"), loja, QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    movimenta(NotaFornecedor, loja, {{p, 2}}, nota);
    const int semRegistro = criaProduto({QStringLiteral("702"), QStringLiteral("PRODUTO 702")});
    exec(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) VALUES "
                        "(:p, :l, 0, 0)"),
         {{QStringLiteral("p"), semRegistro}, {QStringLiteral("l"), loja}});
    logaCom({OperacaoVenda, OperacaoNotaFiscal}, QStringLiteral("SEM DIREITO DE ESTOQUE"));
    struct Caso {
        const char* nome;
        std::function<void()> acao;
        const char* produto;
    };
    const Caso casos[] = {
            {"a correction by hand", [&] { corrige(linhaDe(p, loja), 9); }, "700 - PRODUTO 700"},
            {"a new stock row with units",
             [&] {
                 db::StoredProc sp(&conn(), QStringLiteral("SPIestProdutoLoja"));
                 sp.ParamByName(QStringLiteral("@idProdutoLoja")).Direction =
                         db::ParamDirection::Output;
                 sp.ParamByName(QStringLiteral("@idProduto")).Value = vazio;
                 sp.ParamByName(QStringLiteral("@qtAtual")).Value = 6;
                 sp.ParamByName(QStringLiteral("@qtIdeal")).Value = 0;
                 sp.ParamByName(QStringLiteral("@idLoja")).Value = loja;
                 sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
                 sp.ExecProc();
             },
             "701 - PRODUTO 701"},
            {"deleting a stock row",
             [&] {
                 db::StoredProc sp(&conn(), QStringLiteral("SPDestProdutoLoja"));
                 sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value =
                         linhaDe(semRegistro, loja);
                 sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
                 sp.ExecProc();
             },
             "702 - PRODUTO 702"},
            {"confirming a receipt", [&] { recebe(nota, p, 2, loja); }, "700 - PRODUTO 700"},
            {"an adjustment movement line (the batch form's)",
             [&] {
                 movimenta(Acerto, loja, {{p, 9}});
             },
             "700 - PRODUTO 700"},
    };
    const int movimentos = contaLinhas(QStringLiteral("estMovimentoProduto"));
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const QString mensagem = recusa(k.acao);
        EXPECT_TRUE(mensagem.contains(QStringLiteral("sem permissão"))) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(k.produto))) << mensagem.toStdString();
    }
    EXPECT_EQ(estoque(p, loja).toInt(), 4);
    EXPECT_TRUE(estoque(vazio, loja).isNull());
    EXPECT_GT(linhaDe(semRegistro, loja), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("estProdutoLojaHistorico")), 1); // the fixture's own row
    EXPECT_EQ(contaLinhas(QStringLiteral("estMovimentoProduto")), movimentos);
    EXPECT_EQ(divergencias(), QStringList());
}

// Every movement is written, and undone, under the operation of the
// document that writes its type, whether or not its lines take the stock
// below zero: a sale's line (or the change of a sold product), an issued
// NF-e's lines in both shops, a supplier note's lines and the goods it brings
// into the stock, the removal of a sale's or a note's movement and of a note.
// A user holding every other operation is refused, naming what was refused
// (the movement's type or the product) and the operation, and nothing is
// written; with it the same call goes through.
TEST_F(EscritoresEstoque, EveryMovementIsWrittenAndUndoneUnderItsDocumentsOperation) {
    const QList<int> todas{OperacaoImportacaoNota,        OperacaoVenda,
                           OperacaoAlteraProdutoVenda,    OperacaoNotaFiscal,
                           OperacaoAlterarEstoque,        OperacaoAlterarEstoqueLote,
                           OperacaoImportacaoLegado,      OperacaoFinalizaBalanco,
                           OperacaoCorrigeEstoqueBalanco, OperacaoConfirmaRemessa};
    // Written by the back office, which may do everything.
    logaCom(todas, QStringLiteral("RETAGUARDA"));
    const int retaguarda = Local->idUsuario;
    struct Caso {
        const char* nome;
        QList<int> operacoes; // any of them allows it
        const char* nomeia;   // what the refusal names
        // Prepares what the call needs (as the back office) and returns the call.
        std::function<std::function<void()>(EscritoresEstoque&, int idProduto)> prepara;
        int estoqueAntes, estoqueDepois;
    };
    const Caso casos[] = {
            {"a sale line that leaves units in the shop",
             {OperacaoVenda, OperacaoAlteraProdutoVenda},
             "(VENDA)",
             [](EscritoresEstoque& t, int p) {
                 return std::function<void()>([&t, p] { t.movimenta(Venda, t.loja, {{p, 1}}); });
             },
             5,
             4},
            {"a sale line through the sale's product procedure",
             {OperacaoVenda, OperacaoAlteraProdutoVenda},
             "(VENDA)",
             [](EscritoresEstoque& t, int p) {
                 const int venda = t.scalar(QStringLiteral("INSERT INTO tbgVenda (idLoja) VALUES "
                                                           "(:l) RETURNING idVenda"),
                                            {{QStringLiteral("l"), t.loja}})
                                           .toInt();
                 const int linha = t.linhaDe(p, t.loja);
                 return std::function<void()>([&t, venda, linha] {
                     db::StoredProc sp(&t.conn(), QStringLiteral("SPItbgVendaProduto"));
                     sp.ParamByName(QStringLiteral("@idVendaProduto")).Direction =
                             db::ParamDirection::Output;
                     sp.ParamByName(QStringLiteral("@idVenda")).Value = venda;
                     sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = linha;
                     sp.ParamByName(QStringLiteral("@qtProduto")).Value = 2;
                     sp.ParamByName(QStringLiteral("@vlVenda")).Value = 100;
                     sp.ParamByName(QStringLiteral("@vlDesconto")).Value = 0;
                     sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
                     sp.ExecProc();
                 });
             },
             5,
             3},
            {"an exit NF-e line",
             {OperacaoNotaFiscal},
             "(SAÍDA POR NF-E)",
             [](EscritoresEstoque& t, int p) {
                 return std::function<void()>([&t, p] { t.movimenta(SaidaNFe, t.loja, {{p, 2}}); });
             },
             5,
             3},
            {"an entry NF-e line",
             {OperacaoNotaFiscal},
             "(ENTRADA POR NF-E)",
             [](EscritoresEstoque& t, int p) {
                 return std::function<void()>([&t, p] {
                     t.movimenta(EntradaNFe, t.loja, {{p, 2}});
                 });
             },
             5,
             7},
            {"a supplier note's line waiting for its receipt",
             {OperacaoImportacaoNota},
             "(IMPORTAÇÃO DE NF-E DE FORNECEDOR)",
             [](EscritoresEstoque& t, int p) {
                 const int nota = t.criaNota(QStringLiteral("7100"), t.loja,
                                             QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
                 return std::function<void()>([&t, p, nota] {
                     t.movimenta(NotaFornecedor, t.loja, {{p, 2}}, nota);
                 });
             },
             5,
             5},
            {"a custom note's goods brought into the stock",
             {OperacaoImportacaoNota},
             " - PRODUTO ",
             [](EscritoresEstoque& t, int p) {
                 const int nota = t.criaNota(QStringLiteral("7200"), t.loja,
                                             QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
                 t.movimenta(movimentos::TipoEntradaNota, t.loja, {{p, 3}}, nota);
                 return std::function<void()>([&t, p, nota] {
                     movimentos::EntradaPelaNota(t.conn(), Local->idUsuario, nota, t.loja,
                                                 {{p, 3, QStringLiteral("PRODUTO")}});
                 });
             },
             5,
             8},
            {"undoing a sale's movement",
             {OperacaoVenda, OperacaoAlteraProdutoVenda},
             "desfazer o movimento",
             [](EscritoresEstoque& t, int p) {
                 const int venda = t.scalar(QStringLiteral("INSERT INTO tbgVenda (idLoja) VALUES "
                                                           "(:l) RETURNING idVenda"),
                                            {{QStringLiteral("l"), t.loja}})
                                           .toInt();
                 t.movimenta(Venda, t.loja, {{p, 2}}, 0, venda);
                 return std::function<void()>([&t, venda] {
                     movimentos::DesfazVenda(t.conn(), Local->idUsuario, venda);
                 });
             },
             3,
             5},
            {"undoing a received note's movement",
             {OperacaoImportacaoNota},
             "desfazer o movimento",
             [](EscritoresEstoque& t, int p) {
                 const int nota = t.criaNota(QStringLiteral("7300"), t.loja,
                                             QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
                 t.movimenta(NotaFornecedor, t.loja, {{p, 2}}, nota);
                 t.recebe(nota, p, 2, t.loja);
                 return std::function<void()>(
                         [&t, nota] { movimentos::DesfazNota(t.conn(), Local->idUsuario, nota); });
             },
             7,
             5},
            {"removing a received note",
             {OperacaoImportacaoNota},
             "desfazer o movimento",
             [](EscritoresEstoque& t, int p) {
                 const int nota = t.criaNota(QStringLiteral("7400"), t.loja,
                                             QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
                 t.movimenta(NotaFornecedor, t.loja, {{p, 1}}, nota);
                 t.recebe(nota, p, 1, t.loja);
                 return std::function<void()>([&t, nota] {
                     db::StoredProc sp(&t.conn(), QStringLiteral("SPDfisNotaFiscal"));
                     sp.ParamByName(QStringLiteral("@idNota")).Value = nota;
                     sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
                     sp.ExecProc();
                 });
             },
             6,
             5},
    };
    int codigo = 750;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const QString cd = QString::number(++codigo);
        Local->idUsuario = retaguarda;
        const int p = produtoCom(cd, 5, loja);
        const std::function<void()> acao = k.prepara(*this, p);
        ASSERT_EQ(estoque(p, loja).toInt(), k.estoqueAntes);
        const int linhas = contaLinhas(QStringLiteral("estMovimentoProduto"));
        const int movimentos = contaLinhas(QStringLiteral("estMovimento"));

        QList<int> outras;
        for (int op : todas)
            if (!k.operacoes.contains(op)) outras << op;
        logaCom(outras, QStringLiteral("SEM A OPERAÇÃO %1").arg(cd));
        const QString mensagem = recusa(acao);
        EXPECT_TRUE(mensagem.contains(QStringLiteral("sem permissão"))) << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QString::number(k.operacoes.first())))
                << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(k.nomeia))) << mensagem.toStdString();
        EXPECT_EQ(estoque(p, loja).toInt(), k.estoqueAntes);
        EXPECT_EQ(contaLinhas(QStringLiteral("estMovimentoProduto")), linhas);
        EXPECT_EQ(contaLinhas(QStringLiteral("estMovimento")), movimentos);

        logaCom({k.operacoes.last()}, QStringLiteral("COM A OPERAÇÃO %1").arg(cd));
        EXPECT_EQ(recusa(acao), QString());
        EXPECT_EQ(estoque(p, loja).toInt(), k.estoqueDepois);
        EXPECT_EQ(divergencias(), QStringList());
    }
}

// The receipt brings in what the caller sends only up to what the note's
// lines hold, less what was already received, and names the product.
TEST_F(EscritoresEstoque, AReceiptBringsInAtMostWhatTheNoteHoldsLessWhatCameAlready) {
    concede({OperacaoConfirmaRemessa, OperacaoImportacaoNota});
    const int a = criaProduto({QStringLiteral("800"), QStringLiteral("PRODUTO 800")});
    const int b = criaProduto({QStringLiteral("801"), QStringLiteral("PRODUTO 801")});
    const int nota =
            criaNota(QStringLiteral("8000"), loja, QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    movimenta(NotaFornecedor, loja, {{a, 3}, {b, 2}, {b, 1}}, nota);
    struct Caso {
        const char* nome;
        int produto;
        int quantidade;
        bool aceita;
        int estoqueA, estoqueB;
        QList<int> porLinha; // what each of the note's lines brought in
    };
    const Caso casos[] = {
            {"a line of 3 confirmed with 30", a, 30, false, 0, 0, {0, 0, 0}},
            {"2 of the 3", a, 2, true, 2, 0, {2, 0, 0}},
            {"2 more when 1 is left", a, 2, false, 2, 0, {2, 0, 0}},
            {"the 1 left", a, 1, true, 3, 0, {3, 0, 0}},
            {"once more when nothing is left", a, 1, false, 3, 0, {3, 0, 0}},
            {"a negative quantity", b, -1, false, 3, 0, {3, 0, 0}},
            {"the line of exactly that quantity", b, 1, true, 3, 1, {3, 0, 1}},
            {"the other line", b, 2, true, 3, 3, {3, 2, 1}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const QString mensagem = recusa([&] { recebe(nota, k.produto, k.quantidade, loja); });
        if (k.aceita) {
            EXPECT_EQ(mensagem, QString());
        } else {
            const QString cd = k.produto == a ? QStringLiteral("800") : QStringLiteral("801");
            EXPECT_TRUE(mensagem.contains(cd + QStringLiteral(" - PRODUTO ") + cd))
                    << mensagem.toStdString();
            EXPECT_TRUE(mensagem.contains(QStringLiteral("nota 8000"))) << mensagem.toStdString();
        }
        EXPECT_EQ(estoque(a, loja).toInt(), k.estoqueA);
        EXPECT_EQ(estoque(b, loja).isNull() ? 0 : estoque(b, loja).toInt(), k.estoqueB);
        QList<int> porLinha;
        const db::ResultSet r = conn().execute(QStringLiteral(
                "SELECT qtEstoque FROM estMovimentoProduto ORDER BY idMovimentoProduto"));
        for (int i = 0; i < r.rowCount(); ++i) porLinha << r.cell(i, 0).toInt();
        EXPECT_EQ(porLinha, k.porLinha);
        EXPECT_EQ(divergencias(), QStringList());
    }
}

// A stock row with movements is history: deleting it is refused, naming the
// product, and neither its lines nor the stock of past dates change. A row
// nothing ever moved goes.
TEST_F(EscritoresEstoque, DeletingAStockRowNeverRewritesItsHistory) {
    concede({OperacaoAlterarEstoque, OperacaoVenda});
    const int p = produtoCom(QStringLiteral("900"), 6, loja);
    movimenta(Venda, loja, {{p, 2}});
    const int vazio = criaProduto({QStringLiteral("901"), QStringLiteral("PRODUTO 901")});
    exec(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, qtIdeal) VALUES "
                        "(:p, :l, 0, 0)"),
         {{QStringLiteral("p"), vazio}, {QStringLiteral("l"), loja}});
    auto exclui = [&](int idProdutoLoja) {
        db::StoredProc sp(&conn(), QStringLiteral("SPDestProdutoLoja"));
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = idProdutoLoja;
        sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
        sp.ParamByName(QStringLiteral("@Descricao")).Value =
                QStringLiteral("CADASTRADO NA LOJA ERRADA");
        sp.ExecProc();
    };
    auto contabil = [&] {
        return scalar(QStringLiteral("SELECT SUM(qtProduto) FROM vwEstoqueMovimentoContabil WHERE "
                                     "idProduto = :p AND idLoja = :l"),
                      {{QStringLiteral("p"), p}, {QStringLiteral("l"), loja}})
                .toInt();
    };
    const int linha = linhaDe(p, loja);
    const int contabilAntes = contabil();
    const QString mensagem = recusa([&] { exclui(linha); });
    EXPECT_TRUE(mensagem.contains(QStringLiteral("900 - PRODUTO 900 na loja CENTRO")))
            << mensagem.toStdString();
    EXPECT_TRUE(mensagem.contains(QStringLiteral("movimentos de estoque")))
            << mensagem.toStdString();
    EXPECT_EQ(estoque(p, loja).toInt(), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(qtEstoque) FROM estMovimentoProduto WHERE "
                                    "idProdutoLoja = :l"),
                     {{QStringLiteral("l"), linha}})
                      .toInt(),
              4);
    EXPECT_EQ(contabil(), contabilAntes);

    EXPECT_EQ(recusa([&] { exclui(linhaDe(vazio, loja)); }), QString());
    EXPECT_TRUE(estoque(vazio, loja).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT tpOperacao FROM estProdutoLojaHistorico ORDER BY "
                                    "idProdutoLojaHistorico DESC") +
                     db::Dialect::limit(1))
                      .toString()
                      .trimmed(),
              QStringLiteral("D"));
    EXPECT_EQ(divergencias(), QStringList());
}

// A few hundred operations of a shop's day in a fixed random order, through
// the procedures and services the forms call: sales and their returns,
// supplier notes and their receipts, transfers, counts, corrections by hand
// and deletions. A model of the stock says which must be refused (those that
// would take a counted product below zero, or receive more than a note
// holds); after every step the stock equals the model and its movement lines,
// and nothing counted is below zero.
TEST_F(EscritoresEstoque, RandomOperationsKeepTheStockEqualToItsLines) {
    concede({OperacaoAlterarEstoque, OperacaoConfirmaRemessa, OperacaoFinalizaBalanco,
             OperacaoVenda, OperacaoNotaFiscal, OperacaoCorrigeEstoqueBalanco,
             OperacaoImportacaoNota});
    const QList<int> lojas{loja, outra};
    QList<int> produtos;
    for (int i = 0; i < 4; ++i) produtos << produtoCom(QString::number(1000 + i), i + 1, loja);
    const int semContagem = produtoCom(QStringLiteral("1009"), 1, loja, true);
    produtos << semContagem;
    std::map<std::pair<int, int>, qint64> modelo;
    for (int i = 0; i < produtos.size(); ++i)
        modelo[{produtos[i], loja}] = produtos[i] == semContagem ? 1 : i + 1;
    auto noModelo = [&](int p, int l) -> qint64& { return modelo[{p, l}]; };

    struct Nota {
        int id, loja;
        std::map<int, std::pair<qint64, qint64>> linhas; // product: (on the note, received)
    };
    QList<Nota> notas;
    struct LinhaVenda {
        int idVendaProduto, venda, produto, loja, quantidade;
    };
    QList<LinhaVenda> vendidas;
    int cdNota = 20000;

    std::mt19937 sorteio(75);
    auto entre = [&sorteio](int de, int ate) {
        return std::uniform_int_distribution<int>(de, ate)(sorteio);
    };
    auto qualquer = [&](const auto& lista) {
        return lista[entre(0, static_cast<int>(lista.size()) - 1)];
    };
    // Whether a write taking `q` units of p from shop l must be refused.
    auto faltaria = [&](int p, int l, qint64 q) {
        return p != semContagem && noModelo(p, l) - q < 0;
    };

    int aceitas = 0, recusadas = 0;
    for (int passo = 0; passo < 300; ++passo) {
        const int op = entre(0, 8);
        const int p = qualquer(produtos);
        const int l = qualquer(lojas);
        QString mensagem;
        bool deveRecusar = false;
        QString oQue;
        switch (op) {
        case 0: { // a sale line, through the sale's product procedure
            const int q = entre(1, 3);
            oQue = QStringLiteral("venda de %1").arg(q);
            const int venda =
                    scalar(QStringLiteral(
                                   "INSERT INTO tbgVenda (idLoja) VALUES (:l) RETURNING idVenda"),
                           {{QStringLiteral("l"), l}})
                            .toInt();
            if (linhaDe(p, l) == 0)
                exec(QStringLiteral("INSERT INTO estProdutoLoja (idProduto, idLoja, qtAtual, "
                                    "qtIdeal) VALUES (:p, :l, 0, 0)"),
                     {{QStringLiteral("p"), p}, {QStringLiteral("l"), l}});
            deveRecusar = faltaria(p, l, q);
            db::StoredProc sp(&conn(), QStringLiteral("SPItbgVendaProduto"));
            sp.ParamByName(QStringLiteral("@idVendaProduto")).Direction =
                    db::ParamDirection::Output;
            sp.ParamByName(QStringLiteral("@idVenda")).Value = venda;
            sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = linhaDe(p, l);
            sp.ParamByName(QStringLiteral("@qtProduto")).Value = q;
            sp.ParamByName(QStringLiteral("@vlVenda")).Value = 100;
            sp.ParamByName(QStringLiteral("@vlDesconto")).Value = 0;
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
            mensagem = recusa([&] { sp.ExecProc(); });
            if (mensagem.isEmpty()) {
                ASSERT_GT(sp.Chave(), 0) << passo;
                vendidas << LinhaVenda{static_cast<int>(sp.Chave()), venda, p, l, q};
                noModelo(p, l) -= q;
            }
            break;
        }
        case 1: { // a sale line removed: the units come back
            if (vendidas.isEmpty()) continue;
            const int i = entre(0, static_cast<int>(vendidas.size()) - 1);
            const LinhaVenda v = vendidas.takeAt(i);
            oQue = QStringLiteral("devolução de %1").arg(v.quantidade);
            db::StoredProc sp(&conn(), QStringLiteral("SPDtbgVendaProduto"));
            sp.ParamByName(QStringLiteral("@idVendaProduto")).Value = v.idVendaProduto;
            sp.ParamByName(QStringLiteral("@idVenda")).Value = v.venda;
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
            sp.ParamByName(QStringLiteral("@Alteracoes")).Value =
                    QStringLiteral("Produto removido");
            mensagem = recusa([&] { sp.ExecProc(); });
            if (mensagem.isEmpty()) noModelo(v.produto, v.loja) += v.quantidade;
            break;
        }
        case 2: { // a supplier note of two products, imported: no stock until received
            Nota n{criaNota(QString::number(++cdNota), l,
                            QDateTime(QDate(2026, 5, 4), QTime(9, 0))),
                   l,
                   {}};
            const int outro = qualquer(produtos);
            QList<std::pair<int, int>> linhas{{p, entre(1, 4)}};
            if (outro != p) linhas << std::pair<int, int>{outro, entre(1, 4)};
            for (const auto& [produto, q] : linhas) n.linhas[produto] = {q, 0};
            oQue = QStringLiteral("nota %1").arg(cdNota);
            mensagem = recusa([&] { movimenta(NotaFornecedor, l, linhas, n.id); });
            notas << n;
            break;
        }
        case 3: { // a receipt, sometimes of more than the note has left
            if (notas.isEmpty()) continue;
            Nota& n = notas[entre(0, static_cast<int>(notas.size()) - 1)];
            auto it = n.linhas.begin();
            std::advance(it, entre(0, static_cast<int>(n.linhas.size()) - 1));
            const qint64 resta = it->second.first - it->second.second;
            const int q = entre(1, static_cast<int>(resta) + 2);
            oQue = QStringLiteral("recebimento de %1 (restam %2)").arg(q).arg(resta);
            deveRecusar = q > resta;
            mensagem = recusa([&] { recebe(n.id, it->first, q, n.loja); });
            if (mensagem.isEmpty()) {
                it->second.second += q;
                noModelo(it->first, n.loja) += q;
            }
            break;
        }
        case 4: { // a transfer by NF-e to the other shop
            const int para = l == loja ? outra : loja;
            const int q = entre(1, 4);
            oQue = QStringLiteral("transferência de %1").arg(q);
            deveRecusar = faltaria(p, l, q);
            mensagem = recusa([&] { transfere(p, q, l, para); });
            if (mensagem.isEmpty()) {
                noModelo(p, l) -= q;
                noModelo(p, para) += q;
            }
            break;
        }
        case 5: { // a count of one product, with a sale between the scan and the finishing
            if (linhaDe(p, l) == 0 || p == semContagem) continue;
            const qint64 naContagem = noModelo(p, l);
            const int contados = entre(0, static_cast<int>(naContagem) + 2);
            const int vendidosDepois = naContagem > 0 ? entre(0, 1) : 0;
            oQue = QStringLiteral("balanço: %1 no sistema, %2 contados, %3 vendidos depois")
                           .arg(naContagem)
                           .arg(contados)
                           .arg(vendidosDepois);
            const int balanco = novoBalanco(l);
            conta(balanco, linhaDe(p, l), contados, static_cast<int>(naContagem));
            if (vendidosDepois > 0) {
                movimenta(Venda, l, {{p, vendidosDepois}});
                noModelo(p, l) -= vendidosDepois;
            }
            // A line scanned keeps what was sold since; one never scanned was not found: 0.
            const qint64 fica = contados > 0 ? noModelo(p, l) + contados - naContagem : 0;
            deveRecusar = fica < 0;
            mensagem = recusa([&] { finaliza(balanco); });
            if (mensagem.isEmpty()) {
                noModelo(p, l) = fica;
            } else {
                db::StoredProc apaga(&conn(), QStringLiteral("SPDestBalanco"));
                apaga.ParamByName(QStringLiteral("@idBalanco")).Value = balanco;
                apaga.ExecProc();
            }
            break;
        }
        case 6: { // a correction by hand, sometimes to a negative figure
            if (linhaDe(p, l) == 0) continue;
            const int q = entre(-2, 6);
            oQue = QStringLiteral("correção para %1").arg(q);
            deveRecusar = q < 0;
            mensagem = recusa([&] { corrige(linhaDe(p, l), q); });
            if (mensagem.isEmpty()) noModelo(p, l) = q;
            break;
        }
        case 7: { // the system quantity corrected during a count
            if (linhaDe(p, l) == 0) continue;
            const int q = entre(0, 5);
            oQue = QStringLiteral("correção no balanço para %1").arg(q);
            db::StoredProc sp(&conn(), QStringLiteral("SPUestProdutoLoja_qtAtual"));
            sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = linhaDe(p, l);
            sp.ParamByName(QStringLiteral("@qtAtual")).Value = q;
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
            mensagem = recusa([&] { sp.ExecProc(); });
            if (mensagem.isEmpty()) noModelo(p, l) = q;
            break;
        }
        case 8: { // deleting a stock row: refused once it has history
            if (linhaDe(p, l) == 0) continue;
            // Its movement lines, sale lines or count lines.
            const bool temHistoria =
                    scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM estMovimentoProduto WHERE "
                                          "idProdutoLoja = :pl) + "
                                          "(SELECT COUNT(*) FROM tbgVendaProduto WHERE "
                                          "idProdutoLoja = :pl) + "
                                          "(SELECT COUNT(*) FROM estBalancoProduto WHERE "
                                          "idProdutoLoja = :pl)"),
                           {{QStringLiteral("pl"), linhaDe(p, l)}})
                            .toInt() > 0;
            oQue = QStringLiteral("exclusão");
            deveRecusar = temHistoria;
            db::StoredProc sp(&conn(), QStringLiteral("SPDestProdutoLoja"));
            sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value = linhaDe(p, l);
            sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
            mensagem = recusa([&] { sp.ExecProc(); });
            if (mensagem.isEmpty()) modelo.erase({p, l});
            break;
        }
        }
        const std::string contexto =
                QStringLiteral("passo %1: %2 do produto %3 na loja %4 -> %5")
                        .arg(passo)
                        .arg(oQue)
                        .arg(p)
                        .arg(l)
                        .arg(mensagem.isEmpty() ? QStringLiteral("aceita") : mensagem)
                        .toStdString();
        ASSERT_EQ(!mensagem.isEmpty(), deveRecusar) << contexto;
        (mensagem.isEmpty() ? aceitas : recusadas)++;
        ASSERT_EQ(divergencias(), QStringList()) << contexto;
        const db::ResultSet r = conn().execute(
                QStringLiteral("SELECT idProduto, idLoja, qtAtual FROM estProdutoLoja"));
        for (int i = 0; i < r.rowCount(); ++i) {
            const int produto = r.cell(i, 0).toInt(), idLoja = r.cell(i, 1).toInt();
            const qint64 qt = r.cell(i, 2).toLongLong();
            ASSERT_EQ(qt, noModelo(produto, idLoja))
                    << contexto << " (produto " << produto << ", loja " << idLoja << ")";
            if (produto != semContagem) {
                ASSERT_GE(qt, 0) << contexto;
            }
        }
    }
    // The run went both ways.
    EXPECT_GT(aceitas, 100);
    EXPECT_GT(recusadas, 10);
}
