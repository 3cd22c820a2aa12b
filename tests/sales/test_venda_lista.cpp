// The sale list: the user's shops only, the first 20 of the current shop while
// browsing, every match while searching, each search option bound.
#include "VendaTest.h"

namespace {

// Reads each row's key by row and column and returns the keys sorted, so callers compare which
// sales are listed and not their order. Repeats are kept: a sale listed twice would make the
// result longer and fail the comparison. An empty list gives an empty result.
QList<int> chaves(TfrmVendaProdutos& f) {
    QList<int> out;
    const int c = f.QRY->fieldIndex(QStringLiteral("idVenda"));
    for (int r = 0; r < f.QRY->RecordCount(); ++r) out << f.QRY->value(r, c).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_F(VendaTest, BrowsingShowsTwentySalesOfTheCurrentShopAndSearchingEveryShopOfTheUser) {
    QList<int> daLoja1;
    // Each sale is dated one minute before the previous one, so the first key belongs to the
    // newest. With 25 sales, the 20-row limit has something to cut off.
    for (int i = 0; i < 25; ++i) daLoja1 << vendaDireta(loja1, cliente, Agora.addSecs(-60 * i));
    const int daLoja2 = vendaDireta(loja2, cliente);
    // Same customer as the other sales, so only the shop can keep this one out of the search
    // result.
    const int daLoja3 = vendaDireta(loja3, cliente);
    TfrmVendaProdutos f;
    f.show();
    EXPECT_EQ(f.QRY->RecordCount(), 20);
    const int loja = f.QRY->fieldIndex(QStringLiteral("idLoja"));
    for (int r = 0; r < f.QRY->RecordCount(); ++r) EXPECT_EQ(f.QRY->value(r, loja).toInt(), loja1);
    // Newest first.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("idVenda")).AsInteger(), daLoja1.first());

    // Should return 26 sales, 25 from loja1 and one from loja2, which also proves that the limit
    // of 20 no longer applies.
    pesquisa(f, QStringLiteral("Cliente"), QStringLiteral("maria"));
    QList<int> esperadas = daLoja1;
    esperadas << daLoja2;
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(chaves(f), esperadas);
    EXPECT_FALSE(chaves(f).contains(daLoja3));
}

TEST_F(VendaTest, EachSearchOptionFindsItsSaleAndHostileTextFindsNothing) {
    // The apostrophe checks that a quote inside a legitimate name still searches correctly; the
    // case below types it in lower case.
    const int outra = clienteComEndereco(QStringLiteral("JOÃO O'BRIEN"), cpf(808));
    // Placed in loja2 so that the shop code search can tell it from the other sale, which is in
    // loja1.
    const int alvo = vendaDireta(loja2, outra, Agora, 1, QStringLiteral("FAVORECIDO 50% OFF"));
    const int outraVenda = vendaDireta(loja1, cliente);
    exec(QStringLiteral("INSERT INTO labOS (cdOS, idVenda) VALUES (7788, :v)"),
         {{QStringLiteral("v"), alvo}});
    const QString codigo = campoVenda(alvo, QStringLiteral("cdVenda")).toString();
    const QString nomeVendedor =
            scalar(QStringLiteral("SELECT nmPessoa FROM tbgPessoa WHERE idPessoa = :v"),
                   {{QStringLiteral("v"), vendedor}})
                    .toString();
    // With no seller on the second sale, the search by seller name can match only alvo.
    exec(QStringLiteral("UPDATE tbgVenda SET idVendedor = NULL WHERE idVenda = :v"),
         {{QStringLiteral("v"), outraVenda}});
    // The expected keys must be in ascending order, because chaves sorts what it reads.
    struct Caso {
        const char* opcao;
        QString texto;
        QList<int> esperadas;
    };
    const QList<int> nada;
    // Several texts would match if taken as patterns: "7%" would cover 7788, and the sale code
    // with its last character replaced by "_" would cover alvo. Expecting nothing shows that they
    // are compared literally.
    const Caso casos[] = {
            {"Código", codigo, {alvo}},
            {"Cliente", QStringLiteral("o'brien"), {alvo}},
            {"Favorecido", QStringLiteral("50% OFF"), {alvo}},
            {"CPF", cpf(808), {alvo}},
            {"Cód. Loja", QStringLiteral("2"), {alvo}},
            {"Vendedor", nomeVendedor, {alvo}},
            {"Nº da OS", QStringLiteral("7788"), {alvo}},
            // The code and the lens order match whole, as typed: a "%" or "_" typed is itself.
            {"Código", QStringLiteral("%"), nada},
            {"Código", codigo.left(codigo.size() - 1) + QStringLiteral("_"), nada},
            {"Código", QStringLiteral("' OR '1'='1"), nada},
            {"Cliente", QStringLiteral("' OR 1=1 --"), nada},
            {"Favorecido", QStringLiteral("%'; DELETE FROM tbgVenda; --"), nada},
            {"CPF", QStringLiteral("_"), nada},
            {"Cód. Loja", QStringLiteral("2 OR 1=1"), nada},
            {"Vendedor", QStringLiteral("\\"), nada},
            {"Nº da OS", QStringLiteral("7%"), nada},
            {"Nº da OS", QStringLiteral("7788' OR '1'='1"), nada},
    };
    // One form serves all the cases, so each search must also replace the option and text left by
    // the one before.
    TfrmVendaProdutos f;
    f.show();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.opcao) + " / " + c.texto.toStdString());
        pesquisa(f, QString::fromUtf8(c.opcao), c.texto);
        EXPECT_EQ(chaves(f), c.esperadas);
    }
    // Both sales must still be there after the text containing a DELETE was searched.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgVenda")), 2);
}

TEST_F(VendaTest, ListIconFollowsTheLatestFiscalDocumentAndTheStatus) {
    const int semDocumento = vendaDireta(loja1, cliente);
    const int comCupom = vendaDireta(loja1, cliente);
    const int cancelada = vendaDireta(loja1, cliente, Agora, 3);
    // This sale gets two coupons, status 2 and then status 1. Neither insert gives a dtRegistro,
    // and the row is expected to show the second.
    exec(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, idVenda, "
                        "idStatusCupomFiscal) VALUES ('11', 'CH1', :v, 2)"),
         {{QStringLiteral("v"), comCupom}});
    exec(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, idVenda, "
                        "idStatusCupomFiscal) VALUES ('12', 'CH2', :v, 1)"),
         {{QStringLiteral("v"), comCupom}});
    TfrmVendaProdutos f;
    f.show();
    // Moves the cursor to the sale and returns its row. EXPECT_TRUE is used because GoogleTest's
    // ASSERT macros can't be used in a function that returns a value.
    auto linha = [&](int id) {
        EXPECT_TRUE(f.QRY->Locate(QStringLiteral("idVenda"), id));
        return f.QRY->currentRow();
    };
    auto situacao = [&](int id) {
        return f.QRY->value(linha(id), f.QRY->fieldIndex(QStringLiteral("flCupomEmitido"))).toInt();
    };
    EXPECT_EQ(situacao(semDocumento), 0);
    EXPECT_EQ(situacao(comCupom), 1);
    // FieldByName reads the current row, so the cursor has to be on this sale first.
    f.QRY->Locate(QStringLiteral("idVenda"), comCupom);
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("chCupom")).AsString(), QStringLiteral("CH2"));
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("nmTipo")).AsString(),
              QStringLiteral("Cupom Fiscal"));
    // The query's row number is used as the grid model's row, so both must keep the same order.
    // Only the presence of an icon in column 0 is checked, not which one.
    const QModelIndex icone = f.dbg->model()->index(linha(cancelada), 0);
    EXPECT_FALSE(f.dbg->model()->data(icone, Qt::DecorationRole).isNull());
}

TEST_F(VendaTest, ListShowsTheDocumentIssuedLastWhateverTheTablesKeys) {
    const int venda = vendaDireta(loja1, cliente);
    const int outra = vendaDireta(loja1, cliente);
    // Coupons of another sale push this sale's coupon key above its NFC-e's.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, idVenda, "
                            "idStatusCupomFiscal) VALUES ('9', :v, 1)"),
             {{QStringLiteral("v"), outra}});
    // Inserted before the coupon but dated 1 February, against 5 January for the coupon. Insertion
    // order favours the coupon and only the dates favour this document.
    exec(QStringLiteral("INSERT INTO fisNotaFiscalConsumidor (cdNFC, chNFC, idVenda, idSituacao, "
                        "dtRegistro, dtEmissao) "
                        "VALUES ('77', 'NFC77', :v, 1, :d, :d)"),
         {{QStringLiteral("v"), venda},
          {QStringLiteral("d"), QDateTime(QDate(2026, 2, 1), QTime(10, 0))}});
    exec(QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, chCupomFiscal, idVenda, "
                        "idStatusCupomFiscal, dtRegistro) "
                        "VALUES ('13', 'CH13', :v, 2, :d)"),
         {{QStringLiteral("v"), venda},
          {QStringLiteral("d"), QDateTime(QDate(2026, 1, 5), QTime(9, 0))}});
    TfrmVendaProdutos f;
    f.show();
    // Stops the test if the sale is not listed, since the checks below would otherwise read
    // another row.
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idVenda"), venda));
    EXPECT_EQ(QStringLiteral("NFC77"), f.QRY->FieldByName(QStringLiteral("chCupom")).AsString());
    EXPECT_EQ(QStringLiteral("Nota Fiscal Consumidor"),
              f.QRY->FieldByName(QStringLiteral("nmTipo")).AsString());
    // The two documents were stored with different states, 1 here and 2 on the coupon, so the flag
    // must come from the same document as the key and type.
    EXPECT_EQ(1, f.QRY->FieldByName(QStringLiteral("flCupomEmitido")).AsInteger());
}
