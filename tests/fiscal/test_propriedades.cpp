// The fiscal integration properties: one row whoever writes it, the window
// that keeps the key of the row it created, Null for a cleared address.
#include "IveloTest.h"
#include "fiscal/manager/ufrmPropriedadesSistema.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/TButtonedEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class Propriedades : public IveloTest {
protected:
    int empresa(const QString& fantasia, const QString& razao, const QString& cnpj) {
        const int id = scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) "
                                             "VALUES (:n, 0) RETURNING idPessoa"),
                              {{QStringLiteral("n"), fantasia}})
                               .toInt();
        exec(QStringLiteral("INSERT INTO tbgPessoaJuridica (idPessoa, nmRazaoSocial, cdCNPJ, cdIE) "
                            "VALUES (:id, :r, :c, '123456')"),
             {{QStringLiteral("id"), id},
              {QStringLiteral("r"), razao},
              {QStringLiteral("c"), cnpj}});
        return id;
    }
    int pessoaFisica(const QString& nome) {
        return scalar(QStringLiteral("INSERT INTO tbgPessoa (nmPessoa, flPessoaFisica) VALUES (:n, "
                                     "1) RETURNING idPessoa"),
                      {{QStringLiteral("n"), nome}})
                .toInt();
    }
    struct Envio {
        QVariant id, ns, pns, ms, pms, sh;
    };
    db::StoredProc executa(const QString& nome, const Envio& e) {
        db::StoredProc sp(&conn(), nome);
        sp.ParamByName(QStringLiteral("@idPropriedades")).Value = e.id;
        sp.ParamByName(QStringLiteral("@idPropriedades")).Direction =
                db::ParamDirection::InputOutput;
        sp.ParamByName(QStringLiteral("@rtNeverStop")).Value = e.ns;
        sp.ParamByName(QStringLiteral("@nnPortaNS")).Value = e.pns;
        sp.ParamByName(QStringLiteral("@rtManagerSaaS")).Value = e.ms;
        sp.ParamByName(QStringLiteral("@nnPortaMS")).Value = e.pms;
        sp.ParamByName(QStringLiteral("@idSoftwareHouse")).Value = e.sh;
        sp.ExecProc();
        return sp;
    }
    QVariant coluna(const char* nome) {
        // Column names are this test's own constants.
        return scalar(QStringLiteral("SELECT %1 FROM tbgPropriedades").arg(QLatin1String(nome)));
    }
    void clicaOK(TfrmPropriedadesSistema& f) {
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    }
};

TEST_F(Propriedades, FirstOkInsertsTheRowAndTheSecondUpdatesIt) {
    const int sh = empresa(QStringLiteral("SOFT CASA"), QStringLiteral("SOFT CASA LTDA"),
                           QStringLiteral("11222333000181"));
    TfrmPropriedadesSistema f;
    f.show();
    EXPECT_EQ(8083, f.findChild<TIntegerEdt*>(QStringLiteral("iedtPortaNS"))->Valor());
    EXPECT_EQ(8081, f.findChild<TIntegerEdt*>(QStringLiteral("iedtPortaMS"))->Valor());
    EXPECT_EQ(0, f.ChaveID);

    f.findChild<QLineEdit*>(QStringLiteral("edtNeverStop"))->setText(QStringLiteral("localhost"));
    f.findChild<QLineEdit*>(QStringLiteral("edtManagerSaaS"))
            ->setText(QStringLiteral("gerenciador.exemplo"));
    f.CarregaEmpresa(sh);
    clicaOK(f);
    ASSERT_EQ(1, contaLinhas(QStringLiteral("tbgPropriedades")));
    const int chave = coluna("idPropriedades").toInt();
    EXPECT_EQ(chave, f.ChaveID);

    // Cleared address and a new port: the same row, Null for the address.
    f.findChild<QLineEdit*>(QStringLiteral("edtManagerSaaS"))->clear();
    f.findChild<TIntegerEdt*>(QStringLiteral("iedtPortaNS"))->setValor(9090);
    clicaOK(f);
    ASSERT_EQ(1, contaLinhas(QStringLiteral("tbgPropriedades")));
    EXPECT_EQ(chave, coluna("idPropriedades").toInt());
    EXPECT_TRUE(coluna("rtManagerSaaS").isNull());
    EXPECT_EQ(QStringLiteral("localhost"), coluna("rtNeverStop").toString());
    EXPECT_EQ(9090, coluna("nnPortaNS").toInt());
    EXPECT_EQ(8081, coluna("nnPortaMS").toInt());
    EXPECT_EQ(sh, coluna("idSoftwareHouse").toInt());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(Propriedades, ShowLoadsTheStoredRowAndItsSoftwareHouse) {
    const int sh = empresa(QStringLiteral("SOFT CASA"), QStringLiteral("SOFT CASA LTDA"),
                           QStringLiteral("11222333000181"));
    exec(QStringLiteral("INSERT INTO tbgPropriedades (rtNeverStop, nnPortaNS, rtManagerSaaS, "
                        "nnPortaMS, idSoftwareHouse) "
                        "VALUES ('127.0.0.1', 8083, 'nuvem.exemplo', 8081, :sh)"),
         {{QStringLiteral("sh"), sh}});
    TfrmPropriedadesSistema f;
    f.show();
    EXPECT_EQ(coluna("idPropriedades").toInt(), f.ChaveID);
    EXPECT_EQ(QStringLiteral("127.0.0.1"),
              f.findChild<QLineEdit*>(QStringLiteral("edtNeverStop"))->text());
    EXPECT_EQ(QStringLiteral("nuvem.exemplo"),
              f.findChild<QLineEdit*>(QStringLiteral("edtManagerSaaS"))->text());
    EXPECT_EQ(QStringLiteral("SOFT CASA"),
              f.findChild<TButtonedEdit*>(QStringLiteral("bedtNomeFantasia"))->text());
    EXPECT_EQ(QStringLiteral("SOFT CASA LTDA"),
              f.findChild<QLineEdit*>(QStringLiteral("edtRazaoSocial"))->text());
    EXPECT_EQ(QStringLiteral("11.222.333/0001-81"),
              f.findChild<QLineEdit*>(QStringLiteral("medtCNPJ"))->displayText());
    EXPECT_EQ(sh, f.idSoftwareHouse);
    // The view every document reads names the same software house.
    EXPECT_EQ(QStringLiteral("11222333000181"),
              scalar(QStringLiteral("SELECT cdCNPJ FROM vwPropriedades")).toString());
}

TEST_F(Propriedades, RefusedWriteIsShownAndNothingIsKept) {
    TfrmPropriedadesSistema f;
    f.show();
    f.findChild<TIntegerEdt*>(QStringLiteral("iedtPortaMS"))->setValor(70000);
    dialogs->answer(mrOk, QStringLiteral("Não foi possível gravar as propriedades"));
    clicaOK(f);
    EXPECT_EQ(0, contaLinhas(QStringLiteral("tbgPropriedades")));
    EXPECT_EQ(0, f.ChaveID);
    dialogs->verifyConsumed();
}

TEST_F(Propriedades, ProceduresKeepOneRow) {
    const int sh = empresa(QStringLiteral("SOFT"), QStringLiteral("SOFT LTDA"),
                           QStringLiteral("11222333000181"));
    const int fisica = pessoaFisica(QStringLiteral("JOSE"));

    db::StoredProc primeira =
            executa(QStringLiteral("SPItbgPropriedades"),
                    {{}, QStringLiteral("a"), 8083, QStringLiteral("b"), 8081, sh});
    const int chave = primeira.Retorno().toInt();
    ASSERT_GT(chave, 0);
    EXPECT_EQ(chave, primeira.ParamByName(QStringLiteral("@idPropriedades")).Value.toInt());

    struct Caso {
        const char* nome;
        const char* procedimento;
        Envio envio;
        bool aceito;
    };
    const Caso casos[] = {
            {"a second insert writes the existing row",
             "SPItbgPropriedades",
             {{}, QStringLiteral("c"), 1, QStringLiteral("d"), 2, {}},
             true},
            {"update of the row",
             "SPUtbgPropriedades",
             {chave, QStringLiteral("e"), 3, {}, {}, sh},
             true},
            {"update of a key that is not the row",
             "SPUtbgPropriedades",
             {chave + 1, QStringLiteral("x"), 3, {}, {}, {}},
             false},
            {"port beyond 65535",
             "SPUtbgPropriedades",
             {chave, QStringLiteral("x"), 65536, {}, {}, {}},
             false},
            {"negative port",
             "SPItbgPropriedades",
             {{}, QStringLiteral("x"), -1, {}, {}, {}},
             false},
            {"software house that is a natural person",
             "SPUtbgPropriedades",
             {chave, QStringLiteral("x"), 1, {}, {}, fisica},
             false},
    };
    QString esperado = QStringLiteral("a");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::StoredProc sp = executa(QLatin1String(c.procedimento), c.envio);
        EXPECT_EQ(c.aceito ? chave : -1, sp.Retorno().toInt());
        if (c.aceito) esperado = c.envio.ns.toString();
        EXPECT_EQ(1, contaLinhas(QStringLiteral("tbgPropriedades")));
        EXPECT_EQ(esperado, coluna("rtNeverStop").toString());
    }
}
