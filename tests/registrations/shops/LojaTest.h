/*
 * Prepares the rows a shop registration refers to, then drives the registration form through its
 * own controls. SetUp keeps the keys of a region, a responsible user and an address in members,
 * and preencheValido later picks those same keys in the combos. A test can write a shop straight
 * to the table with lojaDireta, or go through the form with inclui, preencheValido and grava in
 * that order, which is the path lojaPeloFormulario runs. campoLoja reads one stored column back
 * for comparison.
 */
#pragma once
// Shops on the test database: a region, a manager, an address and financial
// branches ready, and helpers to fill and save the shop registration.
#include "PersonsTest.h"
#include "core/Segredo.h"
#include "core/CamposCadastro.h"
#include "platform/ui/TButtonedEdit.h"
#include "registrations/ufrmCadLoja.h"
#include "platform/ui/NumericEdits.h"
#include "platform/ui/RadioGroup.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

class LojaTest : public PersonsTest {
protected:
    static constexpr int Fiscal = TfrmCadLoja::OperacaoParametrosFiscais;

    // A fatal assertion in the base SetUp only leaves that function, so the check after it keeps
    // this one from inserting rows when the base setup failed.
    void SetUp() override {
        PersonsTest::SetUp();
        if (HasFatalFailure()) return;
        regiaoSul = regiao(QStringLiteral("REGIONAL SUL"));
        gerente = usuario(QStringLiteral("GERENTE UM"));
        // City, district and street go top down, because the district needs the city's key and the
        // street needs the district's.
        campinas = cidade(QStringLiteral("Campinas"));
        centro = bairro(QStringLiteral("Centro"), campinas);
        rua = logradouro(QStringLiteral("Rua das Flores"), centro, QStringLiteral("13010000"));
        // The two branches differ in company, 110 against 999, which lets a test tell them apart
        // by company.
        exec(QStringLiteral("INSERT INTO dbTUVOR.tbFilial (idFilial, nmFilial, idEmpresa) VALUES "
                            "(7, 'FILIAL CAMPINAS', 110)"));
        exec(QStringLiteral("INSERT INTO dbTUVOR.tbFilial (idFilial, nmFilial, idEmpresa) VALUES "
                            "(8, 'FILIAL OUTRA EMPRESA', 999)"));
    }

    int regiao(const QString& nome) {
        return scalar(QStringLiteral(
                              "INSERT INTO tbgRegiao (nmRegiao) VALUES (:n) RETURNING idRegiao"),
                      {{QStringLiteral("n"), nome}})
                .toInt();
    }

    // A user that can be a shop's responsible.
    int usuario(const QString& nome) {
        // The person comes first because the user row carries its key. The login is built from
        // that key, so key 12 gives u12 and two users with the same name still get different
        // logins.
        const int id =
                scalar(QStringLiteral(
                               "INSERT INTO tbgPessoa (nmPessoa) VALUES (:n) RETURNING idPessoa"),
                       {{QStringLiteral("n"), nome}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO segUsuario (idPessoa, nmLogin) VALUES (:id, :l)"),
             {{QStringLiteral("id"), id}, {QStringLiteral("l"), QStringLiteral("u%1").arg(id)}});
        return id;
    }

    // A shop written straight to the table.
    int lojaDireta(int codigo, const QString& nome, const QVariant& idRegiao = {},
                   const QVariant& idResponsavel = {}, const QVariant& idPessoaJuridica = {},
                   int tipo = 1) {
        // This bypasses the form and its checks. A region, responsible or legal person left out is
        // passed as an empty QVariant, not as key 0.
        return scalar(QStringLiteral("INSERT INTO tbgLoja (cdLoja, nmLoja, idRegiao, "
                                     "idResponsavel, idPessoaJuridica, idTipoLoja) "
                                     "VALUES (:cd, :nm, :r, :u, :pj, :t) RETURNING idLoja"),
                      {{QStringLiteral("cd"), codigo},
                       {QStringLiteral("nm"), nome},
                       {QStringLiteral("r"), idRegiao},
                       {QStringLiteral("u"), idResponsavel},
                       {QStringLiteral("pj"), idPessoaJuridica},
                       {QStringLiteral("t"), tipo}})
                .toInt();
    }

    // The column goes into the text through arg, because a bound parameter can carry a value but
    // not a column name.
    QVariant campoLoja(int idLoja, const QString& coluna) {
        // Column names here are the tests' own constants.
        return scalar(QStringLiteral("SELECT %1 FROM tbgLoja WHERE idLoja = :id").arg(coluna),
                      {{QStringLiteral("id"), idLoja}});
    }

    // A new shop on the data tab.
    void inclui(TfrmCadLoja& f) {
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    }

    // Opens the shop for editing.
    void altera(TfrmCadLoja& f, int idLoja) {
        f.show();
        // A failed assertion here leaves only this helper; the calling test goes on unless it
        // checks HasFatalFailure itself.
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idLoja"), idLoja));
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::u);
    }

    // Every field a shop with a legal person needs, valid.
    void preencheValido(TfrmCadLoja& f, int codigo = 10, int nCnpj = 12345678) {
        f.edtCodigoLoja->setValor(codigo);
        f.edtNomeLoja->setText(QStringLiteral("LOJA CENTRO"));
        escolhe(f.cmbGerente, gerente);
        escolhe(f.cmbRegiao, regiaoSul);
        escolhe(f.cmbTipoLoja, 1);
        f.bedtPessoa->setText(QStringLiteral("ÓTICA CENTRO"));
        f.edtRazaoSocial->setText(QStringLiteral("ÓTICA CENTRO COMÉRCIO LTDA"));
        f.medtCNPJ->setText(cnpj(nCnpj));
        f.medtTelF->setText(QStringLiteral("1933334444"));
        escolhe(f.cmbCRT, 1);
        // The address is chosen from the state down to the street, the same order in which SetUp
        // linked the district to the city and the street to the district.
        escolhe(f.cmbEstadoL, SP);
        escolhe(f.cmbCidadeL, campinas);
        escolhe(f.cmbBairro, centro);
        escolhe(f.cmbLogradouro, rua);
        f.edtNumero->setText(QStringLiteral("100"));
        // The signature is filled only when the form reports fiscal parameters, so the same helper
        // serves users with and without them.
        if (f.PossuiParametrosFiscais())
            f.mmoSignAC->setPlainText(QStringLiteral("ASSINATURA DA LOJA"));
    }

    void grava(TfrmCadLoja& f) { QTest::mouseClick(f.tbtGrava, Qt::LeftButton); }

    // A shop saved through the form by a holder of the fiscal operation; returns its key.
    int lojaPeloFormulario(int codigo, int nCnpj,
                           const std::function<void(TfrmCadLoja&)>& ajusta = {}) {
        TfrmCadLoja f;
        inclui(f);
        preencheValido(f, codigo, nCnpj);
        // The adjustment runs after the valid values and before the save, so it can replace any
        // one of them.
        if (ajusta) ajusta(f);
        grava(f);
        // EXPECT is used because ASSERT cannot return from a function with a result. After a
        // failed save the key is still returned, and the dialog texts in the failure output show
        // what the form answered.
        EXPECT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        return f.ChaveID;
    }

    int regiaoSul = 0;
    int gerente = 0;
    int campinas = 0;
    int centro = 0;
    int rua = 0;
};
