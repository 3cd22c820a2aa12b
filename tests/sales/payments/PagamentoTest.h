/*
 * Gives the payment tests their starting rows and drives the registration forms the way a user
 * would. The builders write by SQL and return the new key, so a test can open a stored record
 * without depending on the form's own insert. The static helpers then open, fill and save a form
 * through its widgets, and taxasGravadas reads back what reached the fee table.
 */
#pragma once
#include "IveloTest.h"
#include "core/ufrmCad_SP.h"

#include <QComboBox>
#include <QMap>
#include <QTest>

// Shops, networks and payment methods written straight into their tables, and
// the small moves the form tests repeat.
class PagamentoTest : public IveloTest {
protected:
    int criaLoja(int codigo, const QString& nome) {
        return scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja) VALUES (:c, :n) "
                                     "RETURNING idLoja"),
                      {{QStringLiteral("c"), codigo}, {QStringLiteral("n"), nome}})
                .toInt();
    }
    int criaRede(const QString& codigo, const QString& nome) {
        return scalar(QStringLiteral("INSERT INTO finRede (cdRede, nmRede) VALUES (:c, :n) "
                                     "RETURNING idRede"),
                      {{QStringLiteral("c"), codigo}, {QStringLiteral("n"), nome}})
                .toInt();
    }
    // A card method (type 2, credit card, Visa) of `rede` with its fees.
    int criaFormaCartao(const QString& ds, int rede, const QMap<int, double>& taxas) {
        const int id = scalar(QStringLiteral("INSERT INTO finFormaPagamento (dsFormaPagamento, "
                                             "idTipoVenda, idTipoForma, idRede, "
                                             "idBandeira, flTaxa, dsFormaPagamentoNFCeENotas) "
                                             "VALUES (:d, 2, 3, :r, 1, 1, 'CartaoDeCredito') "
                                             "RETURNING idFormaPagamento"),
                              {{QStringLiteral("d"), ds}, {QStringLiteral("r"), rede}})
                               .toInt();
        // The code repeats the generated key, which is known only after the insert.
        exec(QStringLiteral("UPDATE finFormaPagamento SET cdFormaPagamento = idFormaPagamento "
                            "WHERE idFormaPagamento = :id"),
             {{QStringLiteral("id"), id}});
        // An empty map writes no fee rows, yet the method still has flTaxa set to 1.
        for (auto it = taxas.cbegin(); it != taxas.cend(); ++it)
            exec(QStringLiteral("INSERT INTO finTaxaFormaPagamento (idFormaPagamento, qtParcelas, "
                                "vlTaxa) VALUES (:f, :q, :t)"),
                 {{QStringLiteral("f"), id},
                  {QStringLiteral("q"), it.key()},
                  {QStringLiteral("t"), it.value()}});
        return id;
    }
    // The stored fees of a method, by count.
    QMap<int, double> taxasGravadas(int idForma) {
        QMap<int, double> out;
        const db::ResultSet r =
                conn().execute(QStringLiteral("SELECT qtParcelas, vlTaxa FROM "
                                              "finTaxaFormaPagamento WHERE idFormaPagamento = ") +
                               QString::number(idForma));
        // The query has no order of its own; the map sorts by count, so comparisons do not depend
        // on row order.
        for (int i = 0; i < r.rowCount(); ++i)
            out.insert(r.cell(i, 0).toInt(), r.cell(i, 1).toDouble());
        return out;
    }

    static void escolhe(QComboBox* cmb, int chave) {
        int indice = -1;
        // An item without data reads as key 0, and if two items share a key the last one is
        // chosen.
        for (int i = 0; i < cmb->count(); ++i)
            if (cmb->itemData(i).toInt() == chave) indice = i;
        ASSERT_GE(indice, 0) << "no item with key " << chave << " in "
                             << cmb->objectName().toStdString();
        cmb->setCurrentIndex(indice);
        // setCurrentIndex does not emit activated, which Qt keeps for the user's choice, so it is
        // emitted here for handlers tied to it.
        emit cmb->activated(indice);
    }
    // Asks the form for its own focus child, which works even when its window is not the active
    // one.
    static QString foco(QWidget& w) {
        return w.focusWidget() ? w.focusWidget()->objectName() : QString();
    }

    static void inclui(TfrmCad_SP& f) {
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    }
    // Opens the record `id` (column `chave`) for editing.
    static void altera(TfrmCad_SP& f, const QString& chave, int id) {
        f.show();
        // A failed assertion leaves only this helper; the calling test goes on and must check the
        // form's state itself.
        ASSERT_TRUE(f.QRY->Locate(chave, id));
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::u);
    }
    static void grava(TfrmCad_SP& f) { QTest::mouseClick(f.tbtGrava, Qt::LeftButton); }
    QString mensagens() const { return dialogs->texts().join(QLatin1Char('|')); }
};
