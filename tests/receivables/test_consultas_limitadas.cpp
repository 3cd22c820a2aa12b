// The receivables statements that a chain's history made slow, rewritten to
// read only what was asked (one booklet, one shop's month): each gives the
// rows the statement it replaced gave, kept here word for word, on a book with
// agreements, a cancelled sale, paid and open instalments; its plan reads no
// history table whole and copies no view whole; a screen sends it once.
#include "CarteiraTest.h"
#include "MesmasLinhas.h"
#include "PlanoConsulta.h"
#include "receivables/cashdesk/CodigoCarne.h"
#include "receivables/cashdesk/ufrmBaixaFaturas.h"
#include "receivables/cashdesk/ufrmBaixaRetroativa.h"
#include "receivables/cashdesk/ufrmAlterarFaturas.h"
#include "receivables/ledger/Carne.h"

#include <QTreeWidget>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using ::testing::IsEmpty;

namespace {

// The tables whose rows grow with the chain's history.
const QStringList Historico{u"F"_s,         u"tbgFatura"_s,       u"V"_s,  u"D"_s,
                            u"tbgVenda"_s,  u"finDuplicata"_s,    u"P"_s,  u"tbgPessoa"_s,
                            u"finBoleto"_s, u"tbgVendaProduto"_s, u"VP"_s, u"labOS"_s,
                            u"OS"_s,        u"tbgLogradouro"_s,   u"E"_s};

// The booklet statement as the cash desk ran it before (twice per booklet):
// the code compared as text and the counts from views of every instalment.
QString carneAntigo(int tipo) {
    const bool venda = tipo == 1;
    const QString dono = venda ? u"tbgVenda"_s : u"finDuplicata"_s;
    const QString chave = venda ? u"idVenda"_s : u"idDuplicata"_s;
    return u"SELECT C.id, P.Tipo, %1 AS data, P.nmPessoa, P.cdCPFCNPJ, L.nmLoja, "
           "C.idFatura, C.cdReferencia, C.vlFatura, "
           "C.dtVencimento, C.vlPago, C.dtPago, C.idFormaPagamento, FP.dsFormaPagamento, "
           "C.qtDiasJuros, C.vlJurosLoja AS vlJuros, "
           "FPV.qtdPagas, FPV.qtdAbertas, FPV.qtdVencidas, D.idVendedor, C.vlDescontoCarne "
           "AS vlDesconto, C.vlMulta, "
           "C.flFaturaVencida, C.prcDesconto "
           "FROM vwFaturaCarne C "
           "INNER JOIN %2 D ON D.%3 = C.id "
           "INNER JOIN %4 FPV ON FPV.%3 = C.id "
           "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = C.idFormaPagamento "
           "LEFT JOIN vwPessoa P ON P.idPessoa = D.idPessoa "
           "LEFT JOIN tbgLoja L ON L.idLoja = D.idLoja "
           "WHERE C.flVenda = %5 AND C.cdCarne = :cdCarne "
           "ORDER BY C.dtVencimento, C.idFatura"_s.arg(
                   venda ? u"D.dtVenda"_s : u"D.dtRegistro"_s, dono, chave,
                   venda ? u"vwFaturaPagaVencida_Venda"_s : u"vwFaturaPagaVencida_Duplicata"_s,
                   venda ? u"1"_s : u"0"_s);
}

const QStringList ColunasDono{u"id"_s,         u"Tipo"_s,       u"data"_s,       u"nmPessoa"_s,
                              u"cdCPFCNPJ"_s,  u"nmLoja"_s,     u"idVendedor"_s, u"qtdPagas"_s,
                              u"qtdAbertas"_s, u"qtdVencidas"_s};
const QStringList ColunasParcela{u"idFatura"_s,         u"cdReferencia"_s,     u"vlFatura"_s,
                                 u"dtVencimento"_s,     u"vlPago"_s,           u"dtPago"_s,
                                 u"idFormaPagamento"_s, u"dsFormaPagamento"_s, u"qtDiasJuros"_s,
                                 u"vlJuros"_s,          u"vlDesconto"_s,       u"vlMulta"_s,
                                 u"flFaturaVencida"_s,  u"prcDesconto"_s};

class ConsultasLimitadas : public CarteiraTest {
protected:
    QString codigo(const QString& tabela, const QString& coluna, int id) {
        return scalar(u"SELECT %1 FROM %2 WHERE %3 = :id"_s.arg(
                              coluna, tabela,
                              tabela == u"tbgVenda"_s ? u"idVenda"_s : u"idDuplicata"_s),
                      {{u"id"_s, id}})
                .toString();
    }

    // The booklet codes of the book, and texts that name no booklet.
    QStringList codigosCarne() {
        QStringList out;
        for (int v : vendas()) out << codigo(u"tbgVenda"_s, u"cdVenda"_s, v) + u"-1"_s;
        for (int d : duplicatas()) out << codigo(u"finDuplicata"_s, u"cdDuplicata"_s, d) + u"-2"_s;
        const QString cd = codigo(u"tbgVenda"_s, u"cdVenda"_s, s1);
        out << cd << cd + u"-7"_s << u"0"_s + cd + u"-1"_s << u" "_s + cd + u"-1"_s << u"999999-1"_s
            << u"x-1"_s << u"-1"_s;
        return out;
    }

    // The new statements' rows in the old one's shape: the owner's columns
    // beside each of its instalments.
    QStringList carneNovo(const QString& cdCarne) {
        const std::optional<qint64> cd = recebiveis::CodigoDoCarne(cdCarne);
        if (!cd) return {};
        const int tipo = recebiveis::RetornaTipoCarne(cdCarne);
        db::Params pd;
        pd.ParamByName(u"codigo"_s).Value = *cd;
        const db::ResultSet dono = conn().execute(recebiveis::SqlDonoCarne(tipo), pd);
        if (dono.rowCount() == 0) return {};
        EXPECT_EQ(dono.rowCount(), 1) << qPrintable(cdCarne);
        db::Params pp;
        pp.ParamByName(u"id"_s).Value = dono.cell(0, 0);
        const db::ResultSet parcelas = conn().execute(recebiveis::SqlParcelasCarne(tipo), pp);
        const QString cabeca = mesmaslinhas::linhas(dono, ColunasDono).value(0);
        QStringList out;
        for (const QString& p : mesmaslinhas::linhas(parcelas, ColunasParcela))
            out << cabeca + u'|' + p;
        return out;
    }

    QStringList carneVelho(const QString& cdCarne) {
        const int tipo = recebiveis::RetornaTipoCarne(cdCarne);
        if (tipo < 0) return {};
        db::Params p;
        p.ParamByName(u"cdCarne"_s).Value = cdCarne;
        return mesmaslinhas::linhas(conn().execute(carneAntigo(tipo), p),
                                    ColunasDono + ColunasParcela);
    }
};

TEST_F(ConsultasLimitadas, TheBookletOfEveryCodeReadsAsTheOldStatementDid) {
    int achados = 0;
    for (const QString& cd : codigosCarne()) {
        const QStringList velho = carneVelho(cd);
        EXPECT_EQ(carneNovo(cd), velho) << qPrintable(cd);
        if (!velho.isEmpty()) ++achados;
    }
    EXPECT_EQ(achados, vendas().size() - 1 + duplicatas().size())
            << "every sale and duplicata with instalments (all but s5) has its booklet";
    // Days later the counts and charges move with the clock as before.
    setClock(QDateTime(QDate(2026, 4, 20), QTime(8, 0)));
    for (const QString& cd : codigosCarne())
        EXPECT_EQ(carneNovo(cd), carneVelho(cd)) << qPrintable(cd);
}

TEST_F(ConsultasLimitadas, TheBookletIsSearchedByItsOwnersKeys) {
    for (int tipo : {1, 2}) {
        const plano::Plano dono =
                plano::explica(conn(), recebiveis::SqlDonoCarne(tipo), {{u"codigo"_s, 12}});
        EXPECT_THAT(dono.lidasInteirasDentre(Historico), IsEmpty()) << qPrintable(dono.texto());
        EXPECT_THAT(dono.copiadas, IsEmpty()) << qPrintable(dono.texto());
        const plano::Plano parcelas =
                plano::explica(conn(), recebiveis::SqlParcelasCarne(tipo), {{u"id"_s, 12}});
        EXPECT_THAT(parcelas.lidasInteirasDentre(Historico), IsEmpty())
                << qPrintable(parcelas.texto());
        // The shops' interest parameters (a row a shop) are all SQLite copies.
        for (const QString& c : parcelas.copiadas)
            EXPECT_EQ(c, u"vwParametroLoja"_s) << qPrintable(parcelas.texto());
    }
}

// Each booklet form loads a booklet with one statement for its owner and one
// for its instalments.
TEST_F(ConsultasLimitadas, ABookletLoadsWithEachStatementOnce) {
    Local->idLoja = loja;
    const QString cd = codigo(u"tbgVenda"_s, u"cdVenda"_s, s1) + u"-1"_s;
    {
        TfrmBaixaFaturas f;
        f.show();
        plano::ContaComandos conta(conn());
        f.MontaFaturas(cd);
        EXPECT_THAT(conta.repetidos(), IsEmpty());
        EXPECT_EQ(conta.vezes(u"FROM vwFaturaCarne"_s), 1);
        EXPECT_EQ(f.lsvFaturas->topLevelItemCount(), 2);
    }
    {
        TfrmBaixaRetroativa f;
        f.show();
        plano::ContaComandos conta(conn());
        f.MontaFaturas(cd);
        EXPECT_THAT(conta.repetidos(), IsEmpty());
        EXPECT_EQ(conta.vezes(u"FROM vwFaturaCarne"_s), 1);
    }
    {
        TfrmAlterarFaturas f;
        f.show();
        plano::ContaComandos conta(conn());
        f.MontaFaturas(cd);
        EXPECT_THAT(conta.repetidos(), IsEmpty());
        EXPECT_EQ(conta.vezes(u"FROM vwFaturaCarne"_s), 1);
        EXPECT_EQ(f.lsvFaturas->topLevelItemCount(), 3);
    }
    dialogs->verifyConsumed();
}

} // namespace
