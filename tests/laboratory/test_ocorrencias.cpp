// Occurrence types and occurrences: what the registration offers, what it
// refuses, how it finds them, and a sale picked from the menu.
#include "PosVendaTest.h"
#include "laboratory/aftersale/ufrmCadOcorrencia.h"
#include "laboratory/aftersale/ufrmCadTipoOcorrencia.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QStringList itensCombo(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

class Ocorrencias : public PosVendaTest {
protected:
    void SetUp() override {
        PosVendaTest::SetUp();
        if (HasFatalFailure()) return;
        const int r = regiao(u"SUL"_s);
        idLoja = loja(1, u"LOJA CENTRO"_s, r);
        idVenda = venda(123, idLoja, pessoa(u"CLIENTE UM"_s));
        lente = produto(u"L1"_s, u"LENTE MULTIFOCAL"_s);
        armacao = produto(u"A1"_s, u"ARMACAO ACETATO"_s);
        vendeProduto(idVenda, lente);
        vendeProduto(idVenda, armacao);
        troca = tipo(u"TROCA DE LENTE"_s);
    }
    // The lookup answers with this sale.
    void escolheVenda(int venda, int codigo) {
        dialogs->onModal(u"frmLocalizaVendaDuplicata"_s, [venda, codigo](QDialog& d) {
            auto& f = static_cast<TfrmLocalizaVendaDuplicata&>(d);
            EXPECT_TRUE(f.flSoVenda) << "sales only";
            EXPECT_FALSE(f.flTodasAsVenda);
            f.flVenda = true;
            f.ChaveID = venda;
            f.ChaveCD = codigo;
            return static_cast<int>(mrOk);
        });
    }
    int idLoja = 0, idVenda = 0, lente = 0, armacao = 0, troca = 0;
};

TEST_F(Ocorrencias, TypesAreStoredInUpperCaseWithTheirFlagsAndAnEmptyNameIsRefused) {
    TfrmCadTipoOcorrencia f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::i);
    f.edtTipoOcorrencia->setText(u"   "_s);
    dialogs->answer(mrOk, u"Informe o Tipo de Ocorrência"_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
    EXPECT_EQ(f.Op, TOperacao::i);

    f.edtTipoOcorrencia->clear();
    QTest::keyClicks(f.edtTipoOcorrencia, u"lente riscada"_s);
    f.chkGeraSolicitacaoGarantia->setChecked(true);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(
            scalar(u"SELECT flGeraGarantia FROM tbgTipoOcorrencia WHERE nmTipoOcorrencia = 'LENTE RISCADA'"_s)
                    .toInt(),
            1);
    EXPECT_EQ(
            scalar(u"SELECT flDesativada FROM tbgTipoOcorrencia WHERE nmTipoOcorrencia = 'LENTE RISCADA'"_s)
                    .toInt(),
            0);
}

TEST_F(Ocorrencias, ATypeInUseCannotBeDeleted) {
    ocorrencia(troca, idVenda, QDate(2026, 3, 10));
    TfrmCadTipoOcorrencia f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(u"idTipoOcorrencia"_s, troca));
    dialogs->answer(mrYes, u"Deseja realmente excluir este cadastro?"_s);
    dialogs->answer(mrOk, u"Tentativa de Excluir falhou!"_s);
    QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
    EXPECT_EQ(contaLinhas(u"tbgTipoOcorrencia"_s), 1);
}

TEST_F(Ocorrencias, OnlyActiveTypesOfTheRegistrationAreOfferedAndAnotherTypeShowsNoneSelected) {
    const int garantia = tipo(u"GARANTIA DE ARMACAO"_s, true);
    tipo(u"ANTIGO"_s, false, true);
    ocorrencia(garantia, idVenda, QDate(2026, 3, 10), armacao);
    TfrmCadOcorrencia f;
    f.show();
    EXPECT_EQ(itensCombo(f.cbbTipoOcorrencia),
              (QStringList{u"SELECIONE UM TIPO"_s, u"TROCA DE LENTE"_s}));
    f.PGC->setCurrentWidget(f.tbsDados);
    EXPECT_EQ(f.cbbTipoOcorrencia->currentIndex(), -1)
            << "a warranty type is not among those offered";
    EXPECT_EQ(f.edtVenda->text(), u"123"_s);
    EXPECT_EQ(itensCombo(f.cbbProdutoVenda),
              (QStringList{u"--SEM PRODUTO"_s, u"ARMACAO ACETATO"_s, u"LENTE MULTIFOCAL"_s}));
    EXPECT_EQ(f.cbbProdutoVenda->currentText(), u"ARMACAO ACETATO"_s);
    EXPECT_EQ(f.lblRegistrado->text(), u"Registrado Por: ANA RETAGUARDA"_s);
    EXPECT_EQ(f.edtOcorrencia->text(), u"10/03/2026"_s);
}

TEST_F(Ocorrencias, SavingChecksTypeDateDescriptionAndSaleInThatOrder) {
    struct Caso {
        const char* nome;
        bool tipo;
        const char* data;
        QString descricao;
        bool venda;
        const char* mensagem; // "" when it is saved
    };
    const Caso casos[] = {
            {"no type", false, "16/03/2026", u"Cliente reclamou"_s, true,
             "Informe o Tipo de Ocorrência"},
            {"no date", true, "  /  /    ", u"Cliente reclamou"_s, true,
             "Informe a data da ocorrência"},
            {"not a date", true, "31/02/2026", u"Cliente reclamou"_s, true,
             "Informe a data da ocorrência"},
            {"blank description", true, "16/03/2026", u"   \n  "_s, true,
             "Informe a descrição da ocorrência"},
            {"no sale", true, "16/03/2026", u"Cliente reclamou"_s, false,
             "Informe o Número da Venda"},
            {"complete, leading blanks kept", true, "15/03/2026", u"  Cliente reclamou"_s, true,
             ""},
    };
    for (const Caso& c : casos) {
        TfrmCadOcorrencia f;
        f.show();
        QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
        ASSERT_EQ(f.Op, TOperacao::i) << c.nome;
        EXPECT_EQ(f.edtOcorrencia->text(), u"16/03/2026"_s) << "today by default";
        EXPECT_EQ(itensCombo(f.cbbProdutoVenda), QStringList{u"--SEM PRODUTO"_s}) << c.nome;
        if (c.tipo)
            f.cbbTipoOcorrencia->setCurrentIndex(
                    f.cbbTipoOcorrencia->findText(u"TROCA DE LENTE"_s));
        f.edtOcorrencia->setText(QString::fromLatin1(c.data));
        f.edtDescricao->setPlainText(c.descricao);
        if (c.venda) f.DefineVenda(idVenda, u"123"_s);
        const bool grava = *c.mensagem == '\0';
        if (!grava) dialogs->answer(mrOk, QString::fromUtf8(c.mensagem));
        QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
        if (!grava) {
            EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error) << c.nome;
            EXPECT_EQ(f.Op, TOperacao::i) << c.nome;
        }
        EXPECT_EQ(contaLinhas(u"tbgOcorrencia"_s), grava ? 1 : 0) << c.nome;
    }
    // "--SEM PRODUTO" left chosen: no product. The text as typed, by the user, on the day.
    const db::ResultSet r = conn().execute(
            u"SELECT idProduto, dsObservacao, idUsuarioRegistro, idVenda, dtOcorrencia FROM tbgOcorrencia"_s);
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_TRUE(r.cell(0, 0).isNull());
    EXPECT_EQ(r.cell(0, 1).toString(), u"  Cliente reclamou"_s);
    EXPECT_EQ(r.cell(0, 2).toInt(), idAtendente);
    EXPECT_EQ(r.cell(0, 3).toInt(), idVenda);
    EXPECT_EQ(r.cell(0, 4).toDateTime().date(), QDate(2026, 3, 15));
}

TEST_F(Ocorrencias, FromTheMenuTheSaleIsPickedAndItsProductsOffered) {
    TfrmCadOcorrencia f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    ASSERT_TRUE(f.tbsDados->isEnabled());
    EXPECT_TRUE(f.edtVenda->isEnabled()) << "the sale can be reached";
    escolheVenda(idVenda, 123);
    f.edtVenda->RightButton->trigger();
    EXPECT_EQ(f.edtVenda->text(), u"123"_s);
    EXPECT_EQ(f.idVenda, idVenda);
    EXPECT_EQ(itensCombo(f.cbbProdutoVenda),
              (QStringList{u"--SEM PRODUTO"_s, u"ARMACAO ACETATO"_s, u"LENTE MULTIFOCAL"_s}));
    f.cbbTipoOcorrencia->setCurrentIndex(1);
    f.cbbProdutoVenda->setCurrentIndex(f.cbbProdutoVenda->findText(u"LENTE MULTIFOCAL"_s));
    f.edtDescricao->setPlainText(u"Lente com defeito de fabrica"_s);
    QTest::mouseClick(f.tbtGrava, Qt::LeftButton);
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(
            scalar(u"SELECT idProduto FROM tbgOcorrencia WHERE idVenda = :v"_s, {{u"v"_s, idVenda}})
                    .toInt(),
            lente);
    EXPECT_EQ(f.QRY->RecordCount(), 1) << "the list shows the new occurrence";
}

TEST_F(Ocorrencias, AnOccurrenceIsNeverChangedAndOnlyDeletedWithTheRight) {
    const int o = ocorrencia(troca, idVenda, QDate(2026, 3, 10));
    {
        TfrmCadOcorrencia f;
        f.show();
        dialogs->answer(mrOk, u"Não é Possível Alterar uma Ocorrência"_s);
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages.back().icon, MsgIcon::Error);
        EXPECT_EQ(f.Op, TOperacao::b);
    }
    struct Caso {
        const char* nome;
        QList<int> codigos;
        int restam;
    };
    const Caso casos[] = {{"without the right", {}, 1},
                          {"with the right", {TfrmCadOcorrencia::OpExcluir}, 0}};
    for (const Caso& c : casos) {
        logaCom(c.codigos);
        TfrmCadOcorrencia f;
        f.show();
        ASSERT_TRUE(f.QRY->Locate(u"idOcorrencia"_s, o)) << c.nome;
        if (c.restam == 0)
            dialogs->answer(mrYes, u"Deseja realmente excluir este cadastro?"_s);
        else
            dialogs->allowUnscriptedMessages = true;
        QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
        dialogs->allowUnscriptedMessages = false;
        EXPECT_EQ(contaLinhas(u"tbgOcorrencia"_s), c.restam) << c.nome;
    }
}

TEST_F(Ocorrencias, TheListOpensOnTheNewestThirty) {
    const QDate primeiro(2026, 1, 1);
    for (int i = 0; i < 31; ++i) ocorrencia(troca, idVenda, primeiro.addDays(i));
    TfrmCadOcorrencia f;
    f.show();
    ASSERT_EQ(f.QRY->RecordCount(), 30);
    QList<QDate> dias;
    for (f.QRY->First(); !f.QRY->Eof(); f.QRY->Next())
        dias << f.QRY->FieldByName(u"dtOcorrencia"_s).AsDateTime().date();
    EXPECT_EQ(dias.first(), primeiro.addDays(30)) << "the newest first";
    EXPECT_EQ(dias.last(), primeiro.addDays(1)) << "the oldest is left out";
}

TEST_F(Ocorrencias, SearchesByTypeUserDayAndWholeSaleCode) {
    const int outraVenda = venda(1234, idLoja, pessoa(u"CLIENTE DOIS"_s));
    const int quebra = tipo(u"ARMACAO QUEBRADA"_s);
    const int joao = usuario(u"JOAO DA LOJA"_s, u"joao"_s);
    const int a = ocorrencia(troca, idVenda, QDate(2026, 3, 10));
    const int b = ocorrencia(quebra, outraVenda, QDate(2026, 3, 11), 0, joao);
    const int c = ocorrencia(quebra, idVenda, QDate(2026, 3, 12));
    struct Caso {
        const char* nome;
        int criterio;
        QString texto;
        QList<int> achadas; // newest first
    };
    const Caso casos[] = {
            {"type containing the text", TfrmCadOcorrencia::PorTipo, u"quebr"_s, {c, b}},
            {"registering user containing the text", TfrmCadOcorrencia::PorUsuario, u"joao"_s, {b}},
            {"exactly that day", TfrmCadOcorrencia::PorData, u"11/03/2026"_s, {b}},
            {"a text that is no day finds nothing",
             TfrmCadOcorrencia::PorData,
             u"32/03/2026"_s,
             {}},
            {"the whole sale code", TfrmCadOcorrencia::PorVenda, u"123"_s, {c, a}},
    };
    TfrmCadOcorrencia f;
    f.show();
    for (const Caso& k : casos) {
        f.cmbLocalizaPor->setCurrentIndex(k.criterio);
        EXPECT_EQ(ui::editMask(f.EdtTextoLocaliza),
                  k.criterio == TfrmCadOcorrencia::PorData ? u"!99/99/9999;1;_"_s : QString())
                << k.nome;
        f.EdtTextoLocaliza->setText(k.texto);
        QTest::mouseClick(f.BtnLocaliza, Qt::LeftButton);
        QList<int> achadas;
        for (f.QRY->First(); !f.QRY->Eof(); f.QRY->Next())
            achadas << f.QRY->FieldByName(u"idOcorrencia"_s).AsInteger();
        EXPECT_EQ(achadas, k.achadas) << k.nome;
    }
}

} // namespace
