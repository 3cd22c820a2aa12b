// The shop list and its searches, the duplicate tests of an update, and the
// look-ups of the data page (company, region, postal code).
#include "LojaTest.h"
#include "database/SqlFunctions.h"
#include "registrations/ufrmBuscaCEP.h"
#include "registrations/ufrmCadPessoaJuridica.h"
#include "registrations/ufrmCadRegiao.h"

#include <QPushButton>

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class LojaLista : public LojaTest {};

// Names are padded to two digits so that text order matches number order; unpadded, "LOJA 2" would
// come after "LOJA 19". Shop 25 goes in first and shop 01 last, and the list must still start at
// 01 and stop at 20.
TEST_F(LojaLista, WithoutASearchTheFirst20ByName) {
    // Inserted in an order of their own, so the list's order is not the insertion's.
    for (int i = 25; i >= 1; --i)
        lojaDireta(i, QStringLiteral("LOJA %1").arg(i, 2, 10, QLatin1Char('0')), regiaoSul,
                   gerente);
    TfrmCadLoja f;
    f.show();
    const QStringList nomes = coluna(f, QStringLiteral("nmLoja"));
    ASSERT_EQ(nomes.size(), 20);
    EXPECT_EQ(nomes.first(), QStringLiteral("LOJA 01"));
    EXPECT_EQ(nomes.last(), QStringLiteral("LOJA 20"));
    // A search is not held to the 20 rows of the opening list. The lower-case text also shows that
    // case is ignored.
    pesquisa(f, QStringLiteral("Nome da Filial"), QStringLiteral("loja"));
    EXPECT_EQ(f.QRY->RecordCount(), 25);
}

TEST_F(LojaLista, ShopsWithoutResponsibleOrRegionAreListed) {
    lojaDireta(1, QStringLiteral("COMPLETA"), regiaoSul, gerente);
    lojaDireta(2, QStringLiteral("SEM REGIÃO"), QVariant(), gerente);
    lojaDireta(3, QStringLiteral("SEM RESPONSÁVEL"), regiaoSul, QVariant());
    // This type of shop has no company at all, so the list must not depend on a match for the
    // company, the region or the responsible.
    lojaDireta(4, QStringLiteral("ADMINISTRATIVO"), QVariant(), QVariant(), QVariant(),
               TfrmCadLoja::TipoSemPessoaJuridica);
    TfrmCadLoja f;
    f.show();
    // Ordered by name: "SEM REGIÃO" precedes "SEM RESPONSÁVEL" because G comes before S. A shop
    // dropped for a missing link would shorten this list.
    EXPECT_EQ(coluna(f, QStringLiteral("nmLoja")),
              (QStringList{QStringLiteral("ADMINISTRATIVO"), QStringLiteral("COMPLETA"),
                           QStringLiteral("SEM REGIÃO"), QStringLiteral("SEM RESPONSÁVEL")}));
    EXPECT_EQ(coluna(f, QStringLiteral("Status")), QStringList(4, QStringLiteral("Sim")));
}

TEST_F(LojaLista, CnpjMatchesExactlyTheOthersAnyPart) {
    const int alfa = lojaDireta(1, QStringLiteral("LOJA SHOPPING"), regiaoSul, gerente,
                                pessoaJuridica(QStringLiteral("ALFA COMÉRCIO LTDA"), cnpj(11111112),
                                               QStringLiteral("ÓTICA ALFA")));
    const int norte = regiao(QStringLiteral("REGIONAL NORTE"));
    const int beta = lojaDireta(2, QStringLiteral("LOJA RUA"), norte,
                                usuario(QStringLiteral("COORDENADORA BETA")),
                                pessoaJuridica(QStringLiteral("BETA SERVIÇOS LTDA"), cnpj(22222223),
                                               QStringLiteral("ÓTICA BETA")));
    // The first eight digits of a stored CNPJ find nothing, while "comercio" finds "COMÉRCIO", so
    // names match on any part and without regard to accents or case. "regional" finds both shops,
    // with beta first because "LOJA RUA" sorts before "LOJA SHOPPING".
    const struct {
        const char* opcao;
        QString texto;
        QList<int> esperados;
    } casos[] = {
            {"CNPJ", cnpj(11111112), {alfa}},
            {"CNPJ", cnpj(11111112).left(8), {}},
            {"Nome da Filial", QStringLiteral("shop"), {alfa}},
            {"Nome Fantasia", QStringLiteral("beta"), {beta}},
            {"Razão Social", QStringLiteral("comercio"), {alfa}},
            {"Coordenador", QStringLiteral("coordenadora"), {beta}},
            {"Regional", QStringLiteral("norte"), {beta}},
            {"Regional", QStringLiteral("regional"), {beta, alfa}},
    };
    TfrmCadLoja f;
    f.show();
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.opcao) + " " + c.texto.toStdString());
        pesquisa(f, QString::fromUtf8(c.opcao), c.texto);
        // The ids are kept in list order, so the comparison checks the sorting as well as the
        // matches.
        QList<int> achados;
        for (const QString& id : coluna(f, QStringLiteral("idLoja"))) achados << id.toInt();
        EXPECT_EQ(achados, c.esperados);
    }
    // The list shows the company name in upper case and the formatted CNPJ.
    pesquisa(f, QStringLiteral("CNPJ"), cnpj(22222223));
    // The exact CNPJ search leaves one row, so each column is compared with a list of one value.
    EXPECT_EQ(coluna(f, QStringLiteral("CNPJ")),
              QStringList{database::formatarCNPJ(cnpj(22222223))});
    EXPECT_EQ(coluna(f, QStringLiteral("nmRazaoSocial")),
              QStringList{QStringLiteral("BETA SERVIÇOS LTDA")});
}

TEST_F(LojaLista, AnUpdateTestsCodeAndCnpjOnlyWhenChanged) {
    logaCom({Fiscal});
    const int a = lojaPeloFormulario(10, 10101010);
    // The second shop only has to exist: its code 20 and its CNPJ are what the first shop tries to
    // take below.
    lojaPeloFormulario(20, 20202020);
    {
        // Unchanged, the shop's own code and CNPJ are no duplicates.
        TfrmCadLoja f;
        altera(f, a);
        f.edtNomeLoja->setText(QStringLiteral("LOJA A"));
        grava(f);
        ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
    // Each case changes a single field of shop a, so the message expected can only come from the
    // test of that field.
    const struct {
        const char* nome;
        std::function<void(TfrmCadLoja&)> altera;
        const char* mensagem;
    } casos[] = {
            {"another shop's code", [](TfrmCadLoja& f) { f.edtCodigoLoja->setValor(20); },
             "Já existe uma loja cadastrada com esse código!"},
            {"another shop's CNPJ", [](TfrmCadLoja& f) { f.medtCNPJ->setText(cnpj(20202020)); },
             "Já existe uma loja cadastrada com esse CNPJ!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadLoja f;
        altera(f, a);
        c.altera(f);
        // The answer is queued before the save because the message box opens while grava() is
        // running.
        dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        grava(f);
        // A refused save leaves the form in update mode, with the user's changes still open.
        EXPECT_EQ(f.Op, TOperacao::u);
        // Fails if the queued answer was not used, which would mean that the save stopped without
        // showing this message.
        dialogs->verifyConsumed();
    }
    // A free code and a new CNPJ are taken.
    TfrmCadLoja f;
    altera(f, a);
    f.edtCodigoLoja->setValor(11);
    f.medtCNPJ->setText(cnpj(11111112));
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(campoLoja(a, QStringLiteral("cdLoja")).toInt(), 11);
    // Read from the form's own list query, so the row shown there must carry the new CNPJ without
    // the test reopening it.
    EXPECT_EQ(f.QRY->FieldByName(QStringLiteral("cdCNPJ")).AsString(), cnpj(11111112));
}

TEST_F(LojaLista, APickedCompanyFillsTheGroupAndIsTheOneLinked) {
    const int empresa = pessoaJuridica(QStringLiteral("EMPRESA ESCOLHIDA LTDA"), cnpj(33333334),
                                       QStringLiteral("ÓTICA ESCOLHIDA"));
    // Counted before the shop is saved, to tell linking an existing company from inserting another
    // person.
    const int pessoas = contaLinhas(QStringLiteral("tbgPessoa"));
    TfrmCadLoja f;
    inclui(f);
    preencheValido(f);
    // Registered before the button is triggered, since the dialog opens inside that call and the
    // handler has to drive it. The cast is to a reference, so a dialog of another class throws
    // instead of going on with a null pointer.
    dialogs->onModal(QStringLiteral("TfrmCadPessoaJuridica"), [&](QDialog& d) {
        auto& pj = dynamic_cast<TfrmCadPessoaJuridica&>(d);
        // The shop form has to set both flags before it opens the company form.
        EXPECT_TRUE(pj.flLoja);
        EXPECT_TRUE(pj.Secundaria);
        d.show();
        EXPECT_TRUE(pj.QRY->Locate(QStringLiteral("idPessoa"), empresa));
        QTest::mouseClick(pj.btnOK, Qt::LeftButton);
        // The dialog's result is handed back as the answer of the modal call, so the shop form
        // learns that OK was clicked.
        return d.result();
    });
    // Picked after preencheValido(), so the company chosen must replace the data already typed in
    // the group.
    f.bedtPessoa->RightButton->trigger();
    EXPECT_EQ(f.idPessoaJuridica, empresa);
    EXPECT_EQ(f.bedtPessoa->text(), QStringLiteral("ÓTICA ESCOLHIDA"));
    EXPECT_EQ(f.edtRazaoSocial->text(), QStringLiteral("EMPRESA ESCOLHIDA LTDA"));
    EXPECT_EQ(TextoMascara(f.medtCNPJ), cnpj(33333334));
    EXPECT_EQ(f.edtIE->text(), QStringLiteral("123456"));
    // The company has no address yet: the shop gives it one.
    escolhe(f.cmbEstadoL, SP);
    escolhe(f.cmbCidadeL, campinas);
    escolhe(f.cmbBairro, centro);
    escolhe(f.cmbLogradouro, rua);
    f.edtNumero->setText(QStringLiteral("12"));
    escolhe(f.cmbCRT, 3);
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(campoLoja(f.ChaveID, QStringLiteral("idPessoaJuridica")).toInt(), empresa);
    // The same number of people as before: the save updated the chosen company and created none.
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgPessoa")), pessoas);
    // The address goes to the company's person record, and the regime checked next to its company
    // record.
    EXPECT_EQ(scalar(QStringLiteral("SELECT idLogradouro FROM tbgPessoa WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), empresa}})
                      .toInt(),
              rua);
    EXPECT_EQ(scalar(QStringLiteral("SELECT idCRT FROM tbgPessoaJuridica WHERE idPessoa = :id"),
                     {{QStringLiteral("id"), empresa}})
                      .toInt(),
              3);
}

TEST_F(LojaLista, PickingAnotherShopsCompanyIsStillADuplicate) {
    const int outra = pessoaJuridica(QStringLiteral("EMPRESA DA OUTRA LTDA"), cnpj(44444445));
    // Linked to another shop directly in the database, which makes the company a duplicate for any
    // shop that picks it.
    lojaDireta(90, QStringLiteral("OUTRA LOJA"), regiaoSul, gerente, outra);
    const int a = lojaPeloFormulario(10, 10101010);
    TfrmCadLoja f;
    altera(f, a);
    dialogs->onModal(QStringLiteral("TfrmCadPessoaJuridica"), [&](QDialog& d) {
        auto& pj = dynamic_cast<TfrmCadPessoaJuridica&>(d);
        d.show();
        // Positioned on the shop's own company first.
        EXPECT_EQ(pj.QRY->RecordCount(), 1);
        EXPECT_EQ(pj.QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger(), f.idPessoaJuridica);
        // The dialog opens with only the shop's own company listed, so the other one must be
        // searched for. The exact CNPJ leaves a single row for OK to take.
        pesquisa(pj, QStringLiteral("CNPJ"), cnpj(44444445));
        QTest::mouseClick(pj.btnOK, Qt::LeftButton);
        return d.result();
    });
    f.bedtPessoa->RightButton->trigger();
    // Picking is accepted; the duplicate is refused only when the shop is saved, as the next lines
    // check.
    ASSERT_EQ(f.idPessoaJuridica, outra);
    dialogs->answer(mrOk, QStringLiteral("Já existe uma loja cadastrada com esse CNPJ!"));
    grava(f);
    EXPECT_EQ(f.Op, TOperacao::u);
}

TEST_F(LojaLista, ThePickedRegionComesBackSelected) {
    // Created before the form, and not the region the other shops use, so finding it selected can
    // only be the effect of the pick.
    const int norte = regiao(QStringLiteral("REGIONAL NORTE"));
    TfrmCadLoja f;
    inclui(f);
    dialogs->onModal(QStringLiteral("TfrmCadRegiao"), [&](QDialog& d) {
        auto& r = dynamic_cast<TfrmCadRegiao&>(d);
        d.show();
        EXPECT_TRUE(r.QRY->Locate(QStringLiteral("idRegiao"), norte));
        QTest::mouseClick(r.btnOK, Qt::LeftButton);
        return d.result();
    });
    QTest::mouseClick(f.btnRegiao, Qt::LeftButton);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbRegiao), norte);
}

TEST_F(LojaLista, APostalLookupWithoutComplementLeavesItEmpty) {
    const int gonzaga = bairro(QStringLiteral("Gonzaga"), cidade(QStringLiteral("Santos")));
    // The id made by the nested cidade() call went straight into bairro(), so it is read back by
    // name here.
    const int santos =
            scalar(QStringLiteral("SELECT idCidade FROM tbgCidade WHERE nmCidade = 'Santos'"))
                    .toInt();
    const int praia =
            logradouro(QStringLiteral("Avenida da Praia"), gonzaga, QStringLiteral("11060000"));
    // "N/D" in the look-up's answer stands for no complement and must arrive as an empty field,
    // not as that text.
    const struct {
        const char* nome;
        QString complemento;
        QString esperado;
    } casos[] = {{"with a complement", QStringLiteral("LADO PAR"), QStringLiteral("LADO PAR")},
                 {"without one", QStringLiteral("N/D"), QString()}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmCadLoja f;
        inclui(f);
        f.edtNumero->setText(QStringLiteral("55"));
        // An old complement is in place first, so the second case proves that it is cleared and
        // not merely left alone.
        f.edtComplemento->setText(QStringLiteral("ANTIGO"));
        // Prepared before the click, because the look-up runs while the button is being handled.
        respondeBuscaCEP(QStringLiteral("11060000"), SP, santos, gonzaga, praia, c.complemento);
        QTest::mouseClick(f.SpeedButton4, Qt::LeftButton);
        EXPECT_EQ(TGeral::ChaveComboBox(f.cmbEstadoL), SP);
        EXPECT_EQ(TGeral::ChaveComboBox(f.cmbCidadeL), santos);
        EXPECT_EQ(TGeral::ChaveComboBox(f.cmbBairro), gonzaga);
        EXPECT_EQ(TGeral::ChaveComboBox(f.cmbLogradouro), praia);
        EXPECT_EQ(TextoMascara(f.medtCEP), QStringLiteral("11060000"));
        EXPECT_EQ(f.edtComplemento->text(), c.esperado);
        // The 55 typed earlier belonged to the previous address, so the look-up clears the number
        // too.
        EXPECT_EQ(f.edtNumero->text(), QString());
    }
}

TEST_F(LojaLista, CombosListTheirSourcesAfterTheirCaption) {
    TfrmCadLoja f;
    inclui(f);
    EXPECT_EQ(f.cmbGerente->itemText(0), QStringLiteral("- RESPONSÁVEL"));
    EXPECT_EQ(f.cmbRegiao->itemText(0), QStringLiteral("- REGIÃO"));
    EXPECT_EQ(f.cmbTipoLoja->itemText(0), QStringLiteral("- TODOS OS TIPOS"));
    // The caption takes item 0, which leaves three shop types.
    EXPECT_EQ(f.cmbTipoLoja->count(), 4);
    EXPECT_EQ(f.cmbCRT->itemText(0), QStringLiteral("- CÓDIGO DE REGIME TRIBUTÁRIO -"));
    EXPECT_EQ(f.cmbCRT->itemText(1), QStringLiteral("01 - SIMPLES NACIONAL"));
    // Only the branches of the chain's companies.
    ASSERT_EQ(f.cbbFilialFinanceira->count(), 2);
    EXPECT_EQ(f.cbbFilialFinanceira->itemText(0), QStringLiteral("- FILIAL FINANCEIRA"));
    EXPECT_EQ(f.cbbFilialFinanceira->itemText(1), QStringLiteral("FILIAL CAMPINAS"));

    preencheValido(f);
    // Chosen by key and not by position: the combo has two items, and 7 is the id expected in the
    // shop's row.
    escolhe(f.cbbFilialFinanceira, 7);
    f.edtQtdDias->setValor(3);
    f.edtIdEmpresaENotas->setText(QStringLiteral("ab12-cd"));
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(campoLoja(f.ChaveID, QStringLiteral("idFilialFinanceira")).toInt(), 7);
    EXPECT_EQ(campoLoja(f.ChaveID, QStringLiteral("QtdDiasRetroativoVenda")).toInt(), 3);
    EXPECT_EQ(campoLoja(f.ChaveID, QStringLiteral("dsIdEmpresaENotas")).toString(),
              QStringLiteral("ab12-cd"));
    // Shown again, every value is back in its control.
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    // Compared by key, so a combo that was refilled but not positioned on the stored record fails.
    EXPECT_EQ(TGeral::ChaveComboBox(f.cbbFilialFinanceira), 7);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbGerente), gerente);
    EXPECT_EQ(TGeral::ChaveComboBox(f.cmbLogradouro), rua);
    EXPECT_EQ(TextoMascara(f.medtCEP), QStringLiteral("13010000"));
    EXPECT_EQ(f.edtQtdDias->Valor(), 3);
    EXPECT_EQ(f.bedtPessoa->text(), QStringLiteral("ÓTICA CENTRO"));
    // Cancels the update opened only to look at the controls, so the form is not destroyed in the
    // middle of an edit.
    QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
}
