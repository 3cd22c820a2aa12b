/*
 * Sets up the shops, groups and brand that the stock report tests share, records dated movements
 * and turns a report dataset into plain text for comparison. The login has to come before the
 * shops, because shop access is tied to idUsuario at the moment a shop is created. Movements are
 * written by the separate clerk, so the user who runs the report needs no right to move stock.
 */
#include "RelatorioEstoqueTest.h"
#include "core/Movimentos.h"

#include <QCheckBox>

void RelatorioEstoqueTest::SetUp() {
    StockTest::SetUp();
    logaCom({100000055}, QStringLiteral("USUARIO RELATORIOS"));
    // StockTest::SetUp left its own user here; without this line CENTRO and NORTE would be linked
    // to that user and not to the login just made.
    idUsuario = Local->idUsuario;
    Local->dtServidor = QDateTime(QDate(2025, 7, 15), QTime(9, 0));
    centro = criaLoja(QStringLiteral("CENTRO"));
    norte = criaLoja(QStringLiteral("NORTE"));
    vale = criaLoja(QStringLiteral("VALE"), false);
    exec(QStringLiteral("UPDATE tbgLoja SET idTipoLoja = 1"));
    armacoes = criaClassificacao(QStringLiteral("tbgGrupo"), QStringLiteral("ARMAÇÕES"));
    lentes = criaClassificacao(QStringLiteral("tbgGrupo"), QStringLiteral("LENTES"));
    marca1 = criaClassificacao(QStringLiteral("tbgMarca"), QStringLiteral("MARCA UM"));
}

void RelatorioEstoqueTest::mov(int idTipo, int idLoja, int idProduto, int qt, const char* valor,
                               const QDateTime& quando) {
    Currency v;
    Currency::parse(QString::fromLatin1(valor), v);
    movimentos::Movimento m;
    m.idLoja = idLoja;
    m.descricao = QStringLiteral("Movimento de teste");
    m.idTipo = idTipo;
    // The movement carries the total and the line the unit value: 3 pieces at 10.00 give 30.00
    // here.
    m.valor = v * static_cast<int64_t>(qt);
    m.data = quando;
    m.linhas << movimentos::Linha{idProduto, qt, ValorUnitario::fromCurrency(v)};
    movimentos::Grava(conn(), estoquista(), m);
}

QStringList RelatorioEstoqueTest::linhas(const report::DataSource& ds, const QStringList& colunas) {
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        QStringList partes;
        for (const QString& c : colunas) {
            const int i = ds.columnIndex(c);
            EXPECT_GE(i, 0) << "no column " << c.toStdString();
            const report::Value v = ds.value(r, i);
            partes << (v.type() == report::Value::Type::Money ? v.toMoney().toPlainString(2)
                                                              : v.toText());
        }
        out << partes.join(QLatin1Char('|'));
    }
    return out;
}

void RelatorioEstoqueTest::marca(TListaFiltro* lista, const QString& texto) {
    // The text is a prefix that must fit exactly one entry; an ambiguous one fails the test
    // instead of ticking the first match.
    const auto achados = lista->clb->findItems(texto, Qt::MatchStartsWith);
    ASSERT_EQ(achados.size(), 1) << texto.toStdString();
    achados.first()->setCheckState(Qt::Checked);
}

void RelatorioEstoqueTest::marcaTodos(TListaFiltro* lista) { lista->chkTodos->click(); }
