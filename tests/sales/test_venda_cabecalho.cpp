// The sale header: what a save refuses, in the order the form checks it, and
// that a refused save writes nothing.
#include "VendaTest.h"
#include "registrations/ufrmCadPessoaFisica.h"
#include "sales/VendaOutrosAba.h"

#include <QApplication>

#include <functional>

namespace {

// Drives the sale form through its own widgets and compares what it shows with what reaches the
// database. A table of header cases starts each time from a filled sale, spoils at most one thing,
// saves, and expects either one more row or one message and no row. The other tests follow a saved
// header back from the database, an edit with and without changes, the lookup and delivery of a
// customer, the phone fields, the refusals to delete or edit, and the function keys. Messages are
// cleared between steps, since most comparisons take the whole list.
struct CasoCabecalho {
    const char* nome;
    QList<int> codigos;                             // operations of the user who saves
    std::function<void(TfrmVendaProdutos&)> ajusta; // after the customer and the seller are filled
    QString recusa;                                 // empty: the sale is saved
};

} // namespace

TEST_F(VendaTest, HeaderChecksInTheirOrder) {
    const int negativada = clienteComEndereco(QStringLiteral("CLIENTE NEGATIVADA"), cpf(202));
    exec(QStringLiteral("UPDATE tbgPessoaFisica SET flNegativada = 1 WHERE idPessoa = :p"),
         {{QStringLiteral("p"), negativada}});
    const int semEndereco = pessoaFisica(QStringLiteral("SEM ENDERECO"), cpf(303));
    // The customer created without an address still gets a phone, so that the street and not the
    // phone is what refuses the save.
    exec(QStringLiteral("UPDATE tbgPessoa SET cdTelefoneC1 = '19999998888' WHERE idPessoa = :p"),
         {{QStringLiteral("p"), semEndereco}});
    const int semTelefone = clienteComEndereco(QStringLiteral("SEM TELEFONE"), cpf(404));
    exec(QStringLiteral("UPDATE tbgPessoa SET cdTelefoneC1 = NULL WHERE idPessoa = :p"),
         {{QStringLiteral("p"), semTelefone}});
    const int menor = clienteComEndereco(QStringLiteral("MENOR DE IDADE"), cpf(505));
    // Someone born on 11 March 2008 is still seventeen and someone born on 10 March 2008 already
    // eighteen on one day only, 10 March 2026, so both rows depend on Agora falling on that date.
    exec(QStringLiteral("UPDATE tbgPessoaFisica SET dtNascimento = :d WHERE idPessoa = :p"),
         {{QStringLiteral("d"), QDateTime(QDate(2008, 3, 11), QTime(0, 0))},
          {QStringLiteral("p"), menor}});
    const int dezoito = clienteComEndereco(QStringLiteral("DEZOITO HOJE"), cpf(606));
    exec(QStringLiteral("UPDATE tbgPessoaFisica SET dtNascimento = :d WHERE idPessoa = :p"),
         {{QStringLiteral("d"), QDateTime(QDate(2008, 3, 10), QTime(0, 0))},
          {QStringLiteral("p"), dezoito}});
    // Counts days from Agora's date: data(-3, QTime(23, 0)) is 23:00 three days before it, and
    // without an hour the result is at 09:00.
    auto data = [](int dias, QTime hora = QTime(9, 0)) {
        return QDateTime(Agora.date().addDays(dias), hora);
    };
    // Returns an adjustment that swaps the customer already filled in for the one with this CPF.
    // doc is captured by copy because the returned lambda runs in the loop, after the cpf(...)
    // temporary it was given is gone. The name hides the fixture's cliente inside this test.
    auto cliente = [this](const QString& doc) {
        return [doc](TfrmVendaProdutos& f) {
            f.pgcCliente->edtCPF->setText(doc);
            f.pgcCliente->BuscaCPF();
        };
    };
    const QString retroativa = QStringLiteral(
            "Não é possível cadastrar uma venda com Data Retroativa Com Mais de 3 Dias!");
    const QString futura = QStringLiteral("Não é possível cadastrar uma venda com data futura!");
    // The date rows sit on both sides of each limit: two days back is saved, three days back is
    // refused even at 23:00, and the back-dating operation lifts that limit but not the one on
    // future dates. An empty ajusta saves the filled sale as it is.
    const CasoCabecalho casos[] = {
            {"dated today", {}, {}, {}},
            {"dated tomorrow", {}, [&](auto& f) { f.dedtVenda->setDateTime(data(1)); }, futura},
            {"three days back, before the limit's hour",
             {},
             [&](auto& f) { f.dedtVenda->setDateTime(data(-3, QTime(23, 0))); },
             retroativa},
            {"two days back", {}, [&](auto& f) { f.dedtVenda->setDateTime(data(-2)); }, {}},
            {"far back with the back-dating operation",
             {TfrmVendaProdutos::OpDataRetroativa},
             [&](auto& f) { f.dedtVenda->setDateTime(data(-30)); },
             {}},
            {"future even with the back-dating operation",
             {TfrmVendaProdutos::OpDataRetroativa},
             [&](auto& f) { f.dedtVenda->setDateTime(data(1)); },
             futura},
            {"session opened yesterday, sale dated today",
             {},
             [&](auto& f) {
                 // The session date is moved to yesterday at 08:00 while the sale is dated today
                 // at 09:00. Measured against dtServidor this sale would lie in the future, so its
                 // being saved shows that the check takes the current day from elsewhere.
                 Local->dtServidor = data(-1, QTime(8, 0));
                 f.dedtVenda->setDateTime(data(0));
             },
             {}},
            {"session opened yesterday, three days back from today",
             {},
             [&](auto& f) {
                 // Three days before today is just two calendar days before this session date. A
                 // limit counted from dtServidor would let it pass, as in the two-days-back row,
                 // so the refusal must be counted from the current day.
                 Local->dtServidor = data(-1, QTime(8, 0));
                 f.dedtVenda->setDateTime(data(-3, QTime(23, 0)));
             },
             retroativa},
            {"negative-listed customer",
             {},
             cliente(cpf(202)),
             QStringLiteral("Cliente com pendência financeira!")},
            {"no optical consultant",
             {},
             [](auto& f) { f.cmbVendedor->setCurrentIndex(0); },
             QStringLiteral("Informe o consultor optico!")},
            // The required list of partner agreements starts on "SEM CONVÊNIO"; emptied, it is refused.
            {"no partner agreement",
             {},
             [](auto& f) { f.cmbConvenio->setCurrentIndex(-1); },
             QStringLiteral("Informe o convênio!")},
            {"invalid CPF",
             {},
             [](auto& f) { f.pgcCliente->edtCPF->setText(QStringLiteral("12345678900")); },
             QStringLiteral("CPF inválido!")},
            {"no name",
             {},
             [](auto& f) { f.pgcCliente->edtNome->clear(); },
             QStringLiteral("Campo 'Nome' obrigatório!")},
            {"seventeen years old",
             {},
             cliente(cpf(505)),
             QStringLiteral("Idade deve ser superior a 18!")},
            {"eighteen today", {}, cliente(cpf(606)), {}},
            {"no phone",
             {},
             cliente(cpf(404)),
             QStringLiteral("Informe ao menos um telefone para contato!")},
            {"customer typed, not found",
             {},
             [](auto& f) { f.pgcCliente->idPessoa = 0; },
             QStringLiteral("Informe a Pessoa!")},
            {"customer without a street",
             {},
             cliente(cpf(303)),
             QStringLiteral("Informe o Logradouro!")},
            {"no house number",
             {},
             [](auto& f) { f.pgcCliente->edtNumero->clear(); },
             QStringLiteral("Informe o número da residência!")},
    };
    for (const CasoCabecalho& c : casos) {
        SCOPED_TRACE(c.nome);
        // The operations are set before the form is built, and each row gets a form of its own, so
        // nothing typed for one row reaches the next.
        usuario(c.codigos);
        dialogs->messages.clear();
        // Rows that succeed leave their sale in the table, so the count is taken anew and compared
        // as a difference: antes + 1 after a save, antes after a refusal.
        const int antes = contaLinhas(QStringLiteral("tbgVenda"));
        TfrmVendaProdutos f;
        novaVenda(f, cpf(101));
        // Calling an empty std::function throws std::bad_function_call, so rows without an
        // adjustment skip the call.
        if (c.ajusta) c.ajusta(f);
        grava(f);
        if (c.recusa.isEmpty()) {
            EXPECT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(contaLinhas(QStringLiteral("tbgVenda")), antes + 1);
        } else {
            // The whole list is compared, so a second message from a later check would fail the
            // row as much as a wrong first one.
            EXPECT_EQ(dialogs->texts(), QStringList{c.recusa});
            EXPECT_EQ(f.Op, TOperacao::i);
            EXPECT_EQ(contaLinhas(QStringLiteral("tbgVenda")), antes);
        }
    }
}

TEST_F(VendaTest, SavedHeaderHoldsWhatWasEntered) {
    const int avalista = clienteComEndereco(QStringLiteral("JOSÉ AVALISTA"), cpf(707));
    TfrmVendaProdutos f;
    novaVenda(f, cpf(101));
    f.edtFavorecido->setText(QStringLiteral("NETA DA CLIENTE"));
    // Filling the second guarantor and leaving the first empty exposes a mix-up of the two:
    // idAvalista1 must stay null and the first name box blank.
    f.pgcCliente->idAvalista2 = avalista;
    grava(f);
    ASSERT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const int id = f.ChaveID;
    EXPECT_EQ(campoVenda(id, QStringLiteral("idPessoa")).toInt(), cliente);
    EXPECT_EQ(campoVenda(id, QStringLiteral("idLoja")).toInt(), loja1);
    EXPECT_EQ(campoVenda(id, QStringLiteral("idVendedor")).toInt(), vendedor);
    EXPECT_EQ(campoVenda(id, QStringLiteral("nmFavorecido")).toString(),
              QStringLiteral("NETA DA CLIENTE"));
    EXPECT_TRUE(campoVenda(id, QStringLiteral("idAvalista1")).isNull());
    EXPECT_EQ(campoVenda(id, QStringLiteral("idAvalista2")).toInt(), avalista);
    // Nothing picked: the sale is filed under "SEM CONVÊNIO", the row every database holds.
    EXPECT_EQ(campoVenda(id, QStringLiteral("idConvenio")).toInt(), database::SemConvenio);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nmConvenio FROM tbgConvenio WHERE idConvenio = :c"),
                     {{QStringLiteral("c"), database::SemConvenio}})
                      .toString(),
              QStringLiteral("SEM CONVÊNIO"));
    EXPECT_EQ(f.lblCodigo->text(), campoVenda(id, QStringLiteral("cdVenda")).toString());
    EXPECT_EQ(f.pgcCliente->Avalista2.bedtNome->text(), QStringLiteral("JOSÉ AVALISTA"));
    EXPECT_TRUE(f.pgcCliente->Avalista1.bedtNome->text().isEmpty());
}

TEST_F(VendaTest, RefusedHeaderSaveWritesNothingAndKeepsEditing) {
    // The shop's limit shrinks after the form read it: the database refuses the date.
    TfrmVendaProdutos f;
    novaVenda(f, cpf(101));
    // Two days back is within the limit the form has already read, as the table of header cases
    // shows, so the save gets past the form's own check and reaches the database.
    f.dedtVenda->setDateTime(QDateTime(Agora.date().addDays(-2), QTime(9, 0)));
    // The update has to come after novaVenda. Made earlier, the form could read the limit of 0 and
    // refuse the date itself, and the database's refusal would go untried.
    exec(QStringLiteral("UPDATE tbgLoja SET QtdDiasRetroativoVenda = 0 WHERE idLoja = :l"),
         {{QStringLiteral("l"), loja1}});
    grava(f);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Tentativa de Inserir falhou!")});
    EXPECT_EQ(f.Op, TOperacao::i);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgVenda")), 0);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgVendaAlteracao")), 0);
}

TEST_F(VendaTest, EditWithoutChangesWritesNothing) {
    const int id = vendaDireta(loja1, cliente);
    const int avalista = clienteComEndereco(QStringLiteral("JOSÉ AVALISTA"), cpf(707));
    // The guarantor is stored before the form opens, so it is loaded with the sale. It returns in
    // the last checks, where an edit of another field must leave it in place.
    exec(QStringLiteral("UPDATE tbgVenda SET idAvalista1 = :a WHERE idVenda = :v"),
         {{QStringLiteral("a"), avalista}, {QStringLiteral("v"), id}});
    TfrmVendaProdutos f;
    f.show();
    ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idVenda"), id));
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    ASSERT_EQ(f.Op, TOperacao::u);
    grava(f);
    EXPECT_EQ(dialogs->texts(),
              QStringList{QStringLiteral("Não foram detectadas alterações no registro.")});
    EXPECT_EQ(f.Op, TOperacao::b);
    EXPECT_EQ(contaLinhas(QStringLiteral("tbgVendaAlteracao")), 0);

    // A change is written with the names of the changed fields.
    dialogs->messages.clear();
    QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
    f.edtFavorecido->setText(QStringLiteral("OUTRO FAVORECIDO"));
    grava(f);
    EXPECT_EQ(f.Op, TOperacao::b) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(campoVenda(id, QStringLiteral("nmFavorecido")).toString(),
              QStringLiteral("OUTRO FAVORECIDO"));
    // The save without changes wrote no log row, so this sale has just the one and scalar needs no
    // ordering. The text names one field; a guarantor wrongly taken as changed would add to it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT dsAlteracao FROM tbgVendaAlteracao WHERE idVenda = :v"),
                     {{QStringLiteral("v"), id}})
                      .toString(),
              QStringLiteral("Alterações: Nome do favorecido;"));
    // The guarantor shown is kept.
    EXPECT_EQ(campoVenda(id, QStringLiteral("idAvalista1")).toInt(), avalista);
    EXPECT_EQ(f.pgcCliente->Avalista1.bedtNome->text(), QStringLiteral("JOSÉ AVALISTA"));
}

TEST_F(VendaTest, UnknownCpfOpensThePersonRegistrationForTheSale) {
    TfrmVendaProdutos f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    f.pgcCliente->edtCPF->setText(cpf(999));
    f.pgcCliente->BuscaCPF();
    EXPECT_EQ(dialogs->texts(),
              QStringList{QStringLiteral("Cliente Não Identificado pelo CPF. Localize o na tela a "
                                         "seguir Ou realize um novo Cadastro!")});
    TfrmCadPessoa* cadastro = nullptr;
    // The registration opens as a window of its own, so it is looked for among the application's
    // top-level widgets, and hidden ones are passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<TfrmCadPessoaFisica*>(w); c && c->isVisible()) cadastro = c;
    ASSERT_NE(cadastro, nullptr);
    EXPECT_TRUE(cadastro->flCadastroVenda);
    EXPECT_TRUE(cadastro->Secundaria);
    delete cadastro;
    EXPECT_EQ(f.pgcCliente->idPessoa, 0);
}

TEST_F(VendaTest, CustomerPickedInARegistrationReachesTheOpenSale) {
    TfrmVendaProdutos f;
    f.show();
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_EQ(IVendaPessoa::EntregaPessoa(cliente), 1);
    EXPECT_EQ(f.pgcCliente->idPessoa, cliente);
    EXPECT_EQ(f.pgcCliente->edtNome->text(), QStringLiteral("MARIA DAS DORES"));
    EXPECT_EQ(f.pgcCliente->edtLogradouro->text(), QStringLiteral("Rua das Flores"));
    EXPECT_EQ(f.pgcCliente->edtNumero->text(), QStringLiteral("45"));
    EXPECT_EQ(f.pgcCliente->idLogradouro, rua);
}

TEST_F(VendaTest, EachPhoneFieldChecksItsOwnNumber) {
    TfrmVendaProdutos f;
    novaVenda(f, cpf(101)); // the customer's phones are valid
    struct Caso {
        QLineEdit* campo;
        const char* numero;
        bool recusa;
    };
    // The same ten digits, 1933334444, are accepted in the guarantor's fixed-line field and
    // refused in medtTelefoneEmpresa, so the outcome depends on the field and not on the number
    // alone. Each bad number for the guarantor is followed by a good one in the same field.
    const Caso casos[] = {
            {f.pgcCliente->Avalista2.medtCelular1, "1999999", true},
            {f.pgcCliente->Avalista2.medtCelular1, "19999998888", false},
            {f.pgcCliente->Avalista2.medtTelefoneFixo, "19333", true},
            {f.pgcCliente->Avalista2.medtTelefoneFixo, "1933334444", false},
            {f.pgcCliente->medtTelefoneEmpresa, "1933334444", true},
    };
    f.pgcCliente->setCurrentWidget(f.pgcCliente->tbsAvalistas);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo->objectName().toStdString() + " " + c.numero);
        dialogs->messages.clear();
        c.campo->setText(QString::fromLatin1(c.numero));
        // The check runs when the field loses the focus. Sending the event directly makes it run
        // before sendEvent returns, without depending on which window is active.
        QFocusEvent saida(QEvent::FocusOut);
        QCoreApplication::sendEvent(c.campo, &saida);
        EXPECT_EQ(dialogs->shown(QStringLiteral("Telefone inválido!")), c.recusa);
        c.campo->clear();
    }
}

TEST_F(VendaTest, DeleteAndEditAreRefusedForWhatTheSaleAlreadyHas) {
    struct Caso {
        const char* nome;
        QString tabela; // a row of it points at the sale
        QString recusaExcluir;
    };
    const Caso casos[] = {
            {"invoice", QStringLiteral("INSERT INTO tbgFatura (idVenda, vlFatura) VALUES (:v, 10)"),
             QStringLiteral("Existem faturas lançadas!")},
            {"lens order", QStringLiteral("INSERT INTO labOS (cdOS, idVenda) VALUES (5, :v)"),
             QStringLiteral("Existem OS cadastradas!")},
            {"coupon",
             QStringLiteral("INSERT INTO fisCupomFiscal (cdCupomFiscal, idVenda, "
                            "idStatusCupomFiscal) VALUES ('9', :v, 2)"),
             QStringLiteral("Existe um ou mais CFe para essa venda!")},
            {"nothing", {}, {}},
    };
    usuario({}); // no operation: the sale with a coupon cannot be edited
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->messages.clear();
        // A fresh sale for each row, because one row deletes its sale and the others attach
        // something to theirs.
        const int id = vendaDireta(loja1, cliente);
        if (!c.tabela.isEmpty()) exec(c.tabela, {{QStringLiteral("v"), id}});
        TfrmVendaProdutos f;
        f.show();
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idVenda"), id));
        // The question comes up just for the sale with nothing attached. The other rows are
        // refused before it, so an answer is prepared for this one alone.
        if (c.recusaExcluir.isEmpty())
            dialogs->answer(mrYes, QStringLiteral("Deseja realmente excluir"));
        QTest::mouseClick(f.tbtExclui, Qt::LeftButton);
        if (c.recusaExcluir.isEmpty()) {
            // campoVenda gives null once the row is gone, and there is then nothing left to edit,
            // so the case ends here.
            EXPECT_TRUE(campoVenda(id, QStringLiteral("idVenda")).isNull());
            continue;
        }
        EXPECT_EQ(dialogs->texts(), QStringList{c.recusaExcluir});
        EXPECT_EQ(campoVenda(id, QStringLiteral("idVenda")).toInt(), id);
        dialogs->messages.clear();
        ASSERT_TRUE(f.QRY->Locate(QStringLiteral("idVenda"), id));
        QTest::mouseClick(f.tbtAltera, Qt::LeftButton);
        // Of the three attachments the coupon alone also blocks editing. The choice goes by the
        // row's name, so renaming that row means changing this comparison too.
        const bool faturada = QString::fromLatin1(c.nome) == QStringLiteral("coupon");
        EXPECT_EQ(f.Op, faturada ? TOperacao::b : TOperacao::u);
        EXPECT_EQ(dialogs->shown(QStringLiteral("Não é possível alterar uma venda já faturada!")),
                  faturada);
        if (f.Op == TOperacao::u) QTest::mouseClick(f.tbtCancela, Qt::LeftButton);
    }
}

TEST_F(VendaTest, FunctionKeysBringTheCustomerPagesOfTheCustomerType) {
    usuario({TVendaOutrosAba::OpNegociar});
    TfrmVendaProdutos f;
    f.show();
    // No agreement form is installed yet: negotiating stays off even for who may.
    EXPECT_FALSE(f.TabSheet2->btnNegociar->isEnabled());
    EXPECT_FALSE(f.actOpcoes->isVisible());
    QTest::mouseClick(f.tbtInclui, Qt::LeftButton);
    EXPECT_TRUE(f.actOpcoes->isVisible());
    struct Caso {
        Qt::Key tecla;
        QWidget* pagina;
    };
    // F9 and F6 are each pressed on a page other than their own, so a key that did nothing would
    // be noticed.
    for (const Caso& c :
         {Caso{Qt::Key_F8, f.pgcCliente->tbsEndereco}, Caso{Qt::Key_F9, f.pgcCliente->tbsAvalistas},
          Caso{Qt::Key_F6, f.pgcCliente->tbsCliente}}) {
        QTest::keyClick(&f, c.tecla);
        EXPECT_EQ(f.pgcCliente->currentWidget(), c.pagina);
    }
    // A company has neither the person page nor guarantors.
    f.cmbTipo->setCurrentIndex(1);
    // The new type is applied explicitly after the index is set and before F9 is pressed. With the
    // guarantors page hidden, the key must leave the company page in front.
    f.AplicaTipoCliente();
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_EQ(f.pgcCliente->currentWidget(), f.pgcCliente->tbsEmpresa);
    EXPECT_FALSE(f.pgcCliente->isTabVisible(f.pgcCliente->indexOf(f.pgcCliente->tbsAvalistas)));
}
