// The fiscal monitor of the manager route: what it lists for the user's
// store (counters, total, filters), which store it lets the user choose,
// the removal of a failed coupon, its reports and the XML export against the
// fake cloud.
#include "MonitorTest.h"
#include "ExportacaoRelatorio.h"
#include "fiscal/monitor/ArquivosXML.h"
#include "fiscal/monitor/ufrmMonitoramentoEmissoes.h"
#include "fiscal/monitor/ufrmMonitoramentoFiscal.h"
#include "platform/db/StoredProc.h"
#include "platform/report/Report.h"
#include "platform/ui/NumericEdits.h"
#include "platform/zip/ZipArchive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using monitor::Icone;

namespace {
constexpr int CodigoRemoverCupom = 100000730;
}

class MonitorFiscal : public MonitorTest {
protected:
    std::unique_ptr<TfrmMonitoramentoFiscal> abre() {
        auto f = std::make_unique<TfrmMonitoramentoFiscal>();
        f->CriaServicos = [this] { return servicos(); };
        f->AbreNavegador = [this](const QString& u) { abertos << u; };
        f->IntervaloExportacaoMs = 0;
        f->show();
        return f;
    }
    void buscaNaLoja(TfrmMonitoramentoFiscal& f, int tipo) {
        f.cmbDocFiscal->setCurrentIndex(tipo);
        f.MontaLoja(7);
        f.Buscar();
    }
    static QList<int> icones(const QTreeWidget* l) {
        QList<int> r;
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            r << l->topLevelItem(i)->data(monitor::cStatus, monitor::Papel::Icone).toInt();
        return r;
    }
    QStringList abertos;
};

// Both monitors open on the first of the month to the login date, and their
// dates are taken only while the date filter is ticked.
TEST_F(MonitorFiscal, OsDoisMonitoresAbremNoMesAteHoje) {
    Local->dtServidor = QDateTime(QDate(2026, 3, 18), QTime(9, 0));
    auto fiscal = abre();
    TfrmMonitoramentoEmissoes emissoes;
    emissoes.show();
    const struct {
        const char* nome;
        QCheckBox* filtro;
        QDateEdit* ini;
        QDateEdit* fim;
    } casos[] = {{"fiscal", fiscal->chkFiltroData, fiscal->dedtIni, fiscal->dedtFim},
                 {"emissoes", emissoes.chkFiltroData, emissoes.dedtIni, emissoes.dedtFim}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.ini->date(), QDate(2026, 3, 1));
        EXPECT_EQ(c.fim->date(), QDate(2026, 3, 18));
        EXPECT_FALSE(c.ini->isEnabled());
        EXPECT_FALSE(c.fim->isEnabled());
        c.filtro->setChecked(true);
        EXPECT_TRUE(c.ini->isEnabled());
        EXPECT_TRUE(c.fim->isEnabled());
    }
}

TEST_F(MonitorFiscal, CuponsDaLojaComEventosContadoresETotal) {
    const int cancelada = vendaDe(loja, 100);
    cupom(cancelada, QStringLiteral("12"), {{1, dia(2)}, {2, dia(5)}});
    const int valida = vendaDe(loja, 250.5);
    cupom(valida, QStringLiteral("9"), {{1, dia(8)}});
    cupom(vendaDe(loja, 80), QStringLiteral("100"), {{7, dia(9)}});
    cupom(vendaDe(loja, 40), QStringLiteral("3"), {{1, dia(9)}},
          QStringLiteral("CFe-77")); // eNotas: the other monitor's
    cupom(vendaDe(outraLoja, 60), QStringLiteral("4"), {{1, dia(9)}});

    auto f = abre();
    buscaNaLoja(*f, 0);
    EXPECT_EQ(coluna(f->lsvRegistros, monitor::cCodigo), (QStringList{"9", "12", "12", "100"}));
    EXPECT_EQ(coluna(f->lsvRegistros, monitor::cStatus),
              (QStringList{"EMITIDO", "EMITIDO", "CANCELADO", "EMITIDO COM ERRO"}));
    EXPECT_EQ(icones(f->lsvRegistros), (QList<int>{int(Icone::Autorizado), int(Icone::Autorizado),
                                                   int(Icone::Cancelado), int(Icone::Neutro)}));
    EXPECT_EQ(f->lblAutorizados->text(), QStringLiteral("Autorizados: 2  "));
    EXPECT_EQ(f->lblCancelados->text(), QStringLiteral("Cancelados: 1  "));
    // Neither the cancelled coupon nor the one sent with error is revenue.
    EXPECT_EQ(f->Total(), Currency::fromDouble(250.5));
    EXPECT_EQ(f->lblTotal->text(), QStringLiteral("TOTAL: R$ 250,50"));
    EXPECT_EQ(f->lsvRegistros->topLevelItem(0)->text(monitor::cValor), QStringLiteral("R$ 250,50"));
    EXPECT_EQ(f->lsvRegistros->topLevelItem(0)->text(monitor::cCFOP), QStringLiteral("5102"));
    EXPECT_EQ(f->lsvRegistros->topLevelItem(0)->text(monitor::cDestinatario),
              QStringLiteral("Maria das Dores"));

    f->chkVenda->setChecked(true);
    f->iedtVenda->setValor(cdVenda(valida));
    f->Buscar();
    EXPECT_EQ(coluna(f->lsvRegistros, monitor::cCodigo), QStringList{"9"});

    f->chkVenda->setChecked(false);
    f->chkFiltroData->setChecked(true);
    f->dedtIni->setDate(QDate(2026, 3, 5));
    f->dedtFim->setDate(QDate(2026, 3, 5));
    f->Buscar();
    EXPECT_EQ(coluna(f->lsvRegistros, monitor::cStatus), QStringList{"CANCELADO"});
    EXPECT_EQ(f->lblAutorizados->text(), QStringLiteral("Autorizados: 0  "));
}

TEST_F(MonitorFiscal, SoAsLojasDoUsuarioPodemSerEscolhidas) {
    cupom(vendaDe(outraLoja, 60), QStringLiteral("4"), {{1, dia(9)}});
    auto f = abre();
    dialogs->answer(mrOk, QStringLiteral("Nenhuma Loja com esse código foi encontrada!"));
    f->MontaLoja(8);
    EXPECT_FALSE(f->Loja.has_value());
    EXPECT_TRUE(f->edtLoja->text().isEmpty());
    dialogs->answer(mrOk, QStringLiteral("Informe uma loja para realizar a busca!"));
    f->Buscar();
    EXPECT_EQ(f->lsvRegistros->topLevelItemCount(), 0);

    f->MontaLoja(7);
    ASSERT_TRUE(f->Loja.has_value());
    EXPECT_EQ(f->edtLoja->text(), QStringLiteral("LOJA CENTRO"));
    EXPECT_EQ(f->Loja->nmGrupo, QStringLiteral("GRUPO ZORVI"));
}

TEST_F(MonitorFiscal, NotasPorSituacao) {
    struct Caso {
        const char* numero;
        QVariant situacao;
        Icone icone;
    };
    const Caso casos[] = {
            {"1", 1, Icone::Autorizado},
            {"2", 2, Icone::Cancelado},
            {"3", 3, Icone::Pendente},
            {"4", 5, Icone::Rejeitado},
            {"5", 6, Icone::Inutilizado},
            {"6", QVariant(), Icone::Pendente},
            // A situation none of the known ones: its own icon, counted nowhere.
            {"7", 9, Icone::Neutro},
    };
    for (const Caso& c : casos)
        nfce(vendaDe(loja, 10 * QString::fromLatin1(c.numero).toInt()), loja,
             QString::fromLatin1(c.numero), c.situacao, dia(3));
    nfce(vendaDe(loja, 999), loja, QStringLiteral("8"), 1, dia(3), QStringLiteral("NFCe-1"));

    auto f = abre();
    buscaNaLoja(*f, 1);
    ASSERT_EQ(f->lsvRegistros->topLevelItemCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(icones(f->lsvRegistros).at(i), int(casos[i].icone)) << casos[i].numero;
    EXPECT_EQ(f->lblAutorizados->text(), QStringLiteral("Autorizadas: 1  "));
    EXPECT_EQ(f->lblCancelados->text(), QStringLiteral("Canceladas: 1  "));
    EXPECT_EQ(f->lblPendentes->text(), QStringLiteral("Pendentes: 2  "));
    EXPECT_EQ(f->lblRejeitadas->text(), QStringLiteral("Rejeitadas: 1  "));
    EXPECT_EQ(f->lblInutilizadas->text(), QStringLiteral("Inutilizadas: 1  "));
    EXPECT_EQ(f->Total(), Currency::fromInt(10));

    // Another kind empties the list until the next search.
    f->cmbDocFiscal->setCurrentIndex(0);
    EXPECT_EQ(f->lsvRegistros->topLevelItemCount(), 0);
    EXPECT_FALSE(f->chkVenda->isChecked());
}

TEST_F(MonitorFiscal, NotasRecebidasComESemXml) {
    const int fornecedor = pessoaJuridica(QStringLiteral("LENTES SA"), QStringLiteral("LENTES SA"),
                                          QStringLiteral("11222333000181"));
    struct Caso {
        const char* numero;
        int manual;
        bool anexo;
    };
    for (const Caso& c : {Caso{"501", 0, false}, Caso{"502", 1, false}, Caso{"503", 1, true}}) {
        const int nota =
                scalar(QStringLiteral("INSERT INTO fisNotaFiscal (cdNota, idLoja, dtEmissao, "
                                      "chNota, idEmitente, dtRegistro, vlTotalNota, "
                                      "flManual) VALUES (:n, :l, :d, :k, :f, :d, 300, :m) "
                                      "RETURNING idNota"),
                       {{QStringLiteral("n"), QString::fromLatin1(c.numero)},
                        {QStringLiteral("l"), loja},
                        {QStringLiteral("d"), dia(4)},
                        {QStringLiteral("k"), chave(QString::fromLatin1(c.numero).toInt())},
                        {QStringLiteral("f"), fornecedor},
                        {QStringLiteral("m"), c.manual}})
                        .toInt();
        exec(QStringLiteral("INSERT INTO estMovimento (dtMovimento, vlMovimento, idTipoMovimento, "
                            "idNota, idLoja) VALUES (:d, 300, 2, :n, :l)"),
             {{QStringLiteral("d"), dia(4)},
              {QStringLiteral("n"), nota},
              {QStringLiteral("l"), loja}});
        if (c.anexo)
            exec(QStringLiteral("INSERT INTO fisArquivoNotaFiscal (idNotaFiscal, nmArquivo) VALUES "
                                "(:n, 'x.xml')"),
                 {{QStringLiteral("n"), nota}});
    }
    auto f = abre();
    buscaNaLoja(*f, 3);
    EXPECT_EQ(coluna(f->lsvRegistros, monitor::cCodigo), (QStringList{"501", "502", "503"}));
    EXPECT_EQ(coluna(f->lsvRegistros, monitor::cEmitente),
              (QStringList{"LENTES SA", "LENTES SA", "LENTES SA"}));
    EXPECT_EQ(icones(f->lsvRegistros),
              (QList<int>{int(Icone::Autorizado), int(Icone::Neutro), int(Icone::Autorizado)}));
    EXPECT_EQ(f->lblComXML->text(), QStringLiteral("Notas com XML: 2  "));
    EXPECT_EQ(f->lblSemXML->text(), QStringLiteral("Notas sem XML: 1  "));
    EXPECT_EQ(f->Total(), Currency::fromInt(900));
}

TEST_F(MonitorFiscal, NotasEmitidasDaLoja) {
    const int pjLoja =
            scalar(QStringLiteral("SELECT idPessoaJuridica FROM tbgLoja WHERE idLoja = :l"),
                   {{QStringLiteral("l"), loja}})
                    .toInt();
    const int pjOutra =
            scalar(QStringLiteral("SELECT idPessoaJuridica FROM tbgLoja WHERE idLoja = :l"),
                   {{QStringLiteral("l"), outraLoja}})
                    .toInt();
    // One note to the other store (a transfer), one to a customer; one of the other store.
    const auto nota = [this](const char* numero, int emitente, int destinatario, int situacao) {
        return scalar(QStringLiteral("INSERT INTO fisNotaFiscalEletronica (cdNFE, chNFE, "
                                     "idSituacaoNFe, idEmitente, idDestinatario, vlTotalNota, "
                                     "dtRegistro, dtEmissao, idCFOP) VALUES (:n, :k, :s, :e, :d, "
                                     "150, :r, :r, 261) RETURNING idNFe"),
                      {{QStringLiteral("n"), QString::fromLatin1(numero)},
                       {QStringLiteral("k"), chave(QString::fromLatin1(numero).toInt())},
                       {QStringLiteral("s"), situacao},
                       {QStringLiteral("e"), emitente},
                       {QStringLiteral("d"), destinatario},
                       {QStringLiteral("r"), dia(6)}})
                .toInt();
    };
    nota("21", pjLoja, pjOutra, 1);
    nota("22", pjLoja, cliente, 6);
    nota("23", pjOutra, cliente, 1);
    auto f = abre();
    buscaNaLoja(*f, 2);
    EXPECT_EQ(coluna(f->lsvRegistros, monitor::cCodigo), (QStringList{"21", "22"}));
    EXPECT_EQ(coluna(f->lsvRegistros, monitor::cDestinatario),
              (QStringList{"LOJA NORTE", "Maria das Dores"}));
    EXPECT_EQ(f->lblInutilizadas->text(), QStringLiteral("Inutilizadas: 1  "));
    EXPECT_EQ(f->Total(), Currency::fromInt(150));
}

TEST_F(MonitorFiscal, RemoverCupomSoComEmissaoComErroEDireito) {
    const int comErro = cupom(vendaDe(loja, 80), QStringLiteral("100"), {{7, dia(9)}});
    const int emitido = cupom(vendaDe(loja, 90), QStringLiteral("101"), {{1, dia(9)}});
    const auto seleciona = [](TfrmMonitoramentoFiscal& f, const QString& numero) {
        for (int i = 0; i < f.lsvRegistros->topLevelItemCount(); ++i)
            if (f.lsvRegistros->topLevelItem(i)->text(monitor::cCodigo) == numero) {
                f.lsvRegistros->setCurrentItem(f.lsvRegistros->topLevelItem(i));
                f.lsvRegistros->topLevelItem(i)->setSelected(true);
            }
    };
    {
        auto f = abre();
        buscaNaLoja(*f, 0);
        dialogs->answer(mrOk, QStringLiteral("Nenhum registro selecionado"));
        f->ToolButton5Click();
        seleciona(*f, QStringLiteral("101"));
        dialogs->answer(mrOk, QStringLiteral("autorizada e homologada pela SEFAZ-CE"));
        f->ToolButton5Click();
        // Without the right nothing is asked and nothing goes.
        seleciona(*f, QStringLiteral("100"));
        dialogs->answer(mrOk, QStringLiteral("permissão"));
        f->ToolButton5Click();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fisCupomFiscal")).toInt(), 2);

    logaCom({CodigoRemoverCupom});
    exec(QStringLiteral("INSERT INTO segUsuarioLoja (idPessoa, idLoja) VALUES (:u, :l)"),
         {{QStringLiteral("u"), Local->idUsuario}, {QStringLiteral("l"), loja}});
    auto f = abre();
    buscaNaLoja(*f, 0);
    seleciona(*f, QStringLiteral("100"));
    dialogs->answer(mrYes, QStringLiteral("Tem certeza que deseja remover ?"));
    f->ToolButton5Click();
    EXPECT_EQ(coluna(f->lsvRegistros, monitor::cCodigo), QStringList{"101"});
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 1 FROM fisCupomFiscal WHERE idCupomFiscal = :c"),
                       {{QStringLiteral("c"), comErro}})
                        .isNull());
    EXPECT_EQ(scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM fisEventoCupomFiscal WHERE idCupomFiscal = :c"),
                     {{QStringLiteral("c"), comErro}})
                      .toInt(),
              0);

    // The database refuses an emitted coupon whoever asks.
    db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPDfisCupomFiscal"));
    sp.ParamByName(QStringLiteral("@idCupomFiscal")).Value = emitido;
    sp.ParamByName(QStringLiteral("@idUsuario")).Value = Local->idUsuario;
    EXPECT_THROW(sp.ExecProc(), std::exception);
    EXPECT_FALSE(scalar(QStringLiteral("SELECT 1 FROM fisCupomFiscal WHERE idCupomFiscal = :c"),
                        {{QStringLiteral("c"), emitido}})
                         .isNull());
}

TEST_F(MonitorFiscal, RelatoriosComPeriodoECamposDaBusca) {
    cupom(vendaDe(loja, 100), QStringLiteral("12"), {{1, dia(2)}, {2, dia(5)}});
    pagamento(scalar(QStringLiteral("SELECT MAX(idVenda) FROM tbgVenda")).toInt(), 1, 1, 100);
    struct Caso {
        const char* nome;
        bool filtro;
        QDate ini, fim;
        const char* periodo;
    };
    const Caso casos[] = {
            {"sem filtro", false, QDate(2026, 3, 1), QDate(2026, 3, 31), "- TODO O PERÍODO -"},
            {"um dia", true, QDate(2026, 3, 5), QDate(2026, 3, 5), "05/03/2026"},
            {"período", true, QDate(2026, 3, 1), QDate(2026, 3, 31), "01/03/2026 A 31/03/2026"},
    };
    for (int tipo = 0; tipo < 4; ++tipo) {
        for (const Caso& c : casos) {
            auto f = abre();
            f->chkFiltroData->setChecked(c.filtro);
            f->dedtIni->setDate(c.ini);
            f->dedtFim->setDate(c.fim);
            buscaNaLoja(*f, tipo);
            report::Report rep;
            f->PreparaRelatorio(rep);
            EXPECT_EQ(rep.variableValue(QStringLiteral("PERIODO")).toText(),
                      QString::fromUtf8(c.periodo))
                    << c.nome;
            EXPECT_EQ(rep.variableValue(QStringLiteral("LOJAVISUALIZA")).toText(),
                      QStringLiteral("LOJA CENTRO"));
            EXPECT_NO_THROW(rep.prepare()) << c.nome << " tipo " << tipo;
            ConfereExportacaoDeclarada(rep);
            report::Report extrato;
            f->PreparaExtrato(extrato);
            EXPECT_EQ(extrato.variableValue(QStringLiteral("Periodo")).toText(),
                      QStringLiteral("PERÓDIO DE ") + c.ini.toString(QStringLiteral("dd/MM/yyyy")) +
                              QStringLiteral(" A ") + c.fim.toString(QStringLiteral("dd/MM/yyyy")));
            EXPECT_NO_THROW(extrato.prepare()) << c.nome << " tipo " << tipo;
            ConfereExportacaoDeclarada(extrato);
        }
    }
}

TEST(ExportacaoXML, NomesDasExportacoes) {
    using monitor::Tipo;
    struct Caso {
        Tipo tipo;
        const char* ini;
        const char* fim;
        const char* esperado;
    };
    const Caso casos[] = {
            {Tipo::Cupom, "2024-05-01", "2024-05-01",
             "LOJA CENTRO Cupons Fiscais do dia 2024-05-01"},
            {Tipo::Cupom, "2024-05-01", "2024-05-31",
             "LOJA CENTRO Cupons Fiscais de 2024-05-01 a 2024-05-31"},
            {Tipo::NFCe, "2024-05-01", "2024-05-01", "LOJA CENTRO NFCe do dia 2024-05-01"},
            {Tipo::NFeSaida, "01/05/2024", "31/05/2024",
             "LOJA CENTRO NFe(Saída) de 01.05.2024 a 31.05.2024"},
            {Tipo::NFeEntrada, "01.05.2024", "01.05.2024",
             "LOJA CENTRO NFe(Entrada) do dia 01.05.2024"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(monitor::NomeExportacao(c.tipo, QStringLiteral(" LOJA CENTRO "),
                                          QString::fromLatin1(c.ini), QString::fromLatin1(c.fim)),
                  QString::fromUtf8(c.esperado));
    EXPECT_EQ(monitor::ComExtensaoZip(QStringLiteral("/tmp/a")), QStringLiteral("/tmp/a.zip"));
    EXPECT_EQ(monitor::ComExtensaoZip(QStringLiteral("/tmp/a.zip")), QStringLiteral("/tmp/a.zip"));
}

TEST(ExportacaoXML, NomesDosArquivosDeCupom) {
    const QString k = QStringLiteral("35260361099008000141590000000000011234567890");
    struct Caso {
        QString entrada;
        std::optional<QString> nome;
    };
    const Caso casos[] = {
            {QStringLiteral("AD") + k + QStringLiteral(".xml"), k + QStringLiteral("-env.xml")},
            {QStringLiteral("ADC") + k + QStringLiteral(".xml"), k + QStringLiteral("-canc.xml")},
            {QStringLiteral("AD") + k.left(43) + QStringLiteral(".xml"), std::nullopt},
            {QStringLiteral("../AD") + k + QStringLiteral(".xml"), std::nullopt},
            {QStringLiteral("leiame.txt"), std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(monitor::NomeArquivoCupom(c.entrada), c.nome) << c.entrada.toStdString();
}

class ExportacaoMonitor : public MonitorFiscal {
protected:
    void SetUp() override {
        MonitorFiscal::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        Local->PastaTemporaria = pasta.filePath(QStringLiteral("tmp")) + QLatin1Char('/');
        qputenv("IVELO_EXTRACAFILE", TestCertificates::instance().caFile.toUtf8());
    }
    void TearDown() override {
        qunsetenv("IVELO_EXTRACAFILE");
        MonitorFiscal::TearDown();
    }
    // Nothing of the download is left behind in the user's temporary folder.
    bool temporariaVazia() const {
        return QDir(Local->PastaTemporaria)
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                .isEmpty();
    }

    void exportacaoPronta(const QByteArray& zip) {
        nuvem->enqueue("POST", QStringLiteral("/api/v2/cfesat/exporta"),
                       fakes::FakeResponse::text(
                               R"({"mensagem":"Nota(as) em processamento","protocolo":"P-9"})"));
        nuvem->enqueue("GET", QStringLiteral("/api/v2/cfesat/exporta/P-9"),
                       fakes::FakeResponse::text(R"({"mensagem":"Nota(as) em processamento"})"));
        nuvem->enqueue(
                "GET", QStringLiteral("/api/v2/cfesat/exporta/P-9"),
                fakes::FakeResponse::text(R"({"mensagem":"Arquivo gerado, URL disponível"})"));
        nuvem->enqueue("GET", QStringLiteral("/api/v2/cfesat/exporta/P-9/xml"),
                       fakes::FakeResponse::withStatus(200, zip));
    }
    QTemporaryDir pasta;
    const QString k = QStringLiteral("35260361099008000141590000000000011234567890");
};

TEST_F(ExportacaoMonitor, CuponsEsperamOProcessamentoERenomeiamOsArquivos) {
    const QString origem = pasta.filePath(QStringLiteral("origem.zip"));
    zipBruto(
            origem,
            {{(QStringLiteral("AD") + k + QStringLiteral(".xml")).toLatin1(), "<CFe>env</CFe>"},
             {(QStringLiteral("ADC") + k + QStringLiteral(".xml")).toLatin1(), "<CFe>canc</CFe>"}});
    exportacaoPronta(lido(origem));
    auto f = abre();
    f->MontaLoja(7);
    const QString destino = pasta.filePath(QStringLiteral("exportado"));
    dialogs->input(destino);
    dialogs->answer(mrOk, QStringLiteral("Download efetuado com sucesso!"));
    f->BaixarXMLCFe(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"));

    ASSERT_EQ(dialogs->inputs.size(), 1u);
    EXPECT_EQ(dialogs->inputs.front().initial,
              QStringLiteral("LOJA CENTRO Cupons Fiscais do dia 2026-03-01.zip"));
    zipfile::Reader r(destino + QStringLiteral(".zip"));
    EXPECT_EQ(r.read(k + QStringLiteral("-env.xml")), QByteArray("<CFe>env</CFe>"));
    EXPECT_EQ(r.read(k + QStringLiteral("-canc.xml")), QByteArray("<CFe>canc</CFe>"));
    EXPECT_EQ(r.entries().size(), 2);
    int estados = 0;
    for (const auto& p : nuvem->requests())
        estados += p.path == QStringLiteral("/api/v2/cfesat/exporta/P-9") ? 1 : 0;
    EXPECT_EQ(estados, 2);
    EXPECT_TRUE(f->ToolButton2->isEnabled());
    EXPECT_TRUE(temporariaVazia());
}

TEST_F(ExportacaoMonitor, ArquivoHostilRecusadoSemGravarNada) {
    struct Caso {
        const char* nome;
        QByteArray entrada;
    };
    const Caso casos[] = {
            {"sobe de pasta", ("../../AD" + k + ".xml").toLatin1()},
            {"caminho absoluto", ("/tmp/AD" + k + ".xml").toLatin1()},
            {"nome fora do padrão", "AD123.xml"},
    };
    for (const Caso& c : casos) {
        const QString origem = pasta.filePath(QStringLiteral("hostil.zip"));
        zipBruto(origem,
                 {{(QStringLiteral("AD") + k + QStringLiteral(".xml")).toLatin1(), "<CFe/>"},
                  {c.entrada, "x"}});
        exportacaoPronta(lido(origem));
        auto f = abre();
        f->MontaLoja(7);
        const QString destino = pasta.filePath(QStringLiteral("hostil-saida.zip"));
        dialogs->input(destino);
        dialogs->answer(mrOk, QStringLiteral("foi recusado"));
        f->BaixarXMLCFe(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-02"));
        EXPECT_FALSE(QFile::exists(destino)) << c.nome;
        EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("evil.xml")))) << c.nome;
        EXPECT_TRUE(temporariaVazia()) << c.nome;
    }
}

TEST_F(ExportacaoMonitor, EsperaLimitadaERespostasDaNuvem) {
    nuvem->route("POST", QStringLiteral("/api/v2/nfce/exporta"),
                 fakes::FakeResponse::text(
                         R"({"mensagem":"Nota(as) em processamento","protocolo":"7"})"));
    nuvem->route("GET", QStringLiteral("/api/v2/nfce/exporta/7"),
                 fakes::FakeResponse::text(R"({"mensagem":"Nota(as) em processamento"})"));
    auto f = abre();
    f->MontaLoja(7);
    f->TentativasExportacao = 3;
    dialogs->answer(mrOk, QStringLiteral("ainda estão em processamento"));
    f->BaixarXMLNFCe(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
    int estados = 0;
    for (const auto& p : nuvem->requests())
        estados += p.path == QStringLiteral("/api/v2/nfce/exporta/7") ? 1 : 0;
    EXPECT_EQ(estados, 3);

    nuvem->enqueue("POST", QStringLiteral("/api/v2/cfesat/exporta"),
                   fakes::FakeResponse::text(R"({"mensagem":"Nenhuma nota no período"})"));
    dialogs->answer(mrOk, QStringLiteral("Nenhuma nota no período"));
    f->BaixarXMLCFe(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
    EXPECT_TRUE(dialogs->inputs.empty());
}

TEST_F(ExportacaoMonitor, NotasEmitidasPorTipoDeEvento) {
    const QString aut = pasta.filePath(QStringLiteral("aut.zip"));
    zipBruto(aut, {{(k + QStringLiteral("-nfe.xml")).toLatin1(), "<nfeProc/>"}});
    const QString inu = pasta.filePath(QStringLiteral("inu.zip"));
    zipBruto(inu, {{"inut-1.xml", "<inutNFe/>"}});
    nuvem->route("GET", QStringLiteral("/arquivos/aut.zip"),
                 fakes::FakeResponse::withStatus(200, lido(aut)));
    nuvem->route("GET", QStringLiteral("/arquivos/inu.zip"),
                 fakes::FakeResponse::withStatus(200, lido(inu)));
    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(nuvem->port());
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/exportaxml"),
                   fakes::FakeResponse::text((base + "/arquivos/aut.zip").toUtf8()));
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/exportaxml"),
                   fakes::FakeResponse::text("OK, Nenhum Registro encontrado"));
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/exportaxml"),
                   fakes::FakeResponse::text((base + "/arquivos/inu.zip").toUtf8()));
    auto f = abre();
    f->MontaLoja(7);
    const QString destino = pasta.filePath(QStringLiteral("nfe.zip"));
    dialogs->input(destino);
    dialogs->answer(mrOk, QStringLiteral("Download efetuado com sucesso!"));
    f->BaixarXMLNFe_Saida(QStringLiteral("01/05/2024"), QStringLiteral("31/05/2024"));
    EXPECT_EQ(dialogs->inputs.front().initial,
              QStringLiteral("LOJA CENTRO NFe(Saída) de 01.05.2024 a 31.05.2024.zip"));
    QStringList tipos;
    for (const auto& p : nuvem->requests())
        if (p.path == QStringLiteral("/ManagerAPIWeb/nfe/exportaxml"))
            for (const auto& [chave, valor] : p.formFields())
                if (chave == QStringLiteral("Tipo")) tipos << valor;
    EXPECT_EQ(tipos, (QStringList{"AUTORIZACAO", "CANCELAMENTO", "INUTILIZACAO"}));
    zipfile::Reader r(destino);
    EXPECT_EQ(r.read(k + QStringLiteral("-nfe.xml")), QByteArray("<nfeProc/>"));
    EXPECT_EQ(r.read(QStringLiteral("inut-1.xml")), QByteArray("<inutNFe/>"));

    // Nothing anywhere, and a failure of the manager.
    for (int i = 0; i < 3; ++i)
        nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/exportaxml"),
                       fakes::FakeResponse::text("OK, Nenhum Registro encontrado"));
    dialogs->answer(mrOk, QStringLiteral("Nenhum Registro encontrado!"));
    f->BaixarXMLNFe_Saida(QStringLiteral("01/06/2024"), QStringLiteral("30/06/2024"));
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/exportaxml"),
                   fakes::FakeResponse::text("EXCEPTION,falha"));
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/exportaxml"),
                   fakes::FakeResponse::text("OK, Nenhum Registro encontrado"));
    nuvem->enqueue("POST", QStringLiteral("/ManagerAPIWeb/nfe/exportaxml"),
                   fakes::FakeResponse::text("OK, Nenhum Registro encontrado"));
    dialogs->answer(mrOk, QStringLiteral("Erro ao efetuar o download, tente novamente."));
    f->BaixarXMLNFe_Saida(QStringLiteral("01/07/2024"), QStringLiteral("31/07/2024"));
    EXPECT_EQ(dialogs->inputs.size(), 1u);
}

TEST_F(ExportacaoMonitor, DanfeDaNuvemEDaNotaRecebida) {
    const int idCupom = cupom(vendaDe(loja, 10), QStringLiteral("5"), {{1, dia(2)}});
    Q_UNUSED(idCupom);
    nuvem->route("GET", QStringLiteral("/ManagerAPIWeb/cfesat/imprime"),
                 fakes::FakeResponse::text("https://danfe.example/5.pdf"));
    auto f = abre();
    buscaNaLoja(*f, 0);
    f->lsvRegistros->setCurrentItem(f->lsvRegistros->topLevelItem(0));
    f->tbDanfeClick();
    EXPECT_EQ(abertos, QStringList{"https://danfe.example/5.pdf"});
    EXPECT_EQ(nuvem->lastRequest().query.queryItemValue(QStringLiteral("ChaveNota")), chave(5));

    // A received note whose key is not 44 digits never names a local file.
    const int nota = scalar(QStringLiteral("INSERT INTO fisNotaFiscal (cdNota, idLoja, chNota, "
                                           "dtRegistro, flManual) "
                                           "VALUES ('77', :l, '../../x', :d, 1) RETURNING idNota"),
                            {{QStringLiteral("l"), loja}, {QStringLiteral("d"), dia(2)}})
                             .toInt();
    exec(QStringLiteral("INSERT INTO estMovimento (dtMovimento, vlMovimento, idTipoMovimento, "
                        "idNota, idLoja) VALUES (:d, 1, 2, :n, :l)"),
         {{QStringLiteral("d"), dia(2)}, {QStringLiteral("n"), nota}, {QStringLiteral("l"), loja}});
    exec(QStringLiteral(
                 "INSERT INTO fisArquivoNotaFiscal (idNotaFiscal, nmArquivo) VALUES (:n, 'x.xml')"),
         {{QStringLiteral("n"), nota}});
    f->cmbDocFiscal->setCurrentIndex(3);
    f->Buscar();
    f->lsvRegistros->setCurrentItem(f->lsvRegistros->topLevelItem(0));
    dialogs->answer(mrOk, QStringLiteral("não é uma chave de acesso válida"));
    f->tbDanfeClick();
}
