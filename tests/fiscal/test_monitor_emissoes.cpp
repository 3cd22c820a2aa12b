// The emissions monitor: which document stands for each sale of the user's
// store, how the sales are counted, the filters, the sorting and the report.
#include "MonitorTest.h"
#include "ExportacaoRelatorio.h"
#include "fiscal/monitor/ufrmMonitoramentoEmissoes.h"
#include "platform/report/Report.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

using monitor::Icone;

class MonitorEmissoes : public MonitorTest {
protected:
    std::unique_ptr<TfrmMonitoramentoEmissoes> abre() {
        auto f = std::make_unique<TfrmMonitoramentoEmissoes>();
        f->show();
        f->MontaLoja(7);
        return f;
    }
    int nfe(int idVenda, const char* numero, const QVariant& situacao, const QDateTime& emissao) {
        const int n = scalar(QStringLiteral("INSERT INTO fisNotaFiscalEletronica (cdNFE, "
                                            "idSituacaoNFe, dtRegistro, dtEmissao) "
                                            "VALUES (:n, :s, :d, :d) RETURNING idNFe"),
                             {{QStringLiteral("n"), QString::fromLatin1(numero)},
                              {QStringLiteral("s"), situacao},
                              {QStringLiteral("d"), emissao}})
                              .toInt();
        exec(QStringLiteral("UPDATE tbgVenda SET idNFe = :n WHERE idVenda = :v"),
             {{QStringLiteral("n"), n}, {QStringLiteral("v"), idVenda}});
        return n;
    }
    // Sale code -> (status text, icon), in list order.
    QStringList linhas(const TfrmMonitoramentoEmissoes& f) const {
        QStringList r;
        for (int i = 0; i < f.lsvRegistros->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = f.lsvRegistros->topLevelItem(i);
            r << it->text(TfrmMonitoramentoEmissoes::cValor) + QLatin1Char('|') +
                            it->text(TfrmMonitoramentoEmissoes::cStatus) + QLatin1Char('|') +
                            QString::number(
                                    it->data(TfrmMonitoramentoEmissoes::cIcone, Qt::UserRole + 2)
                                            .toInt());
        }
        return r;
    }
};

TEST_F(MonitorEmissoes, DocumentoMaisRecenteDeCadaVendaEContadores) {
    // Each sale has its own amount, so the rows are told apart by it.
    vendaDe(loja, 1, dia(1));                                            // no document
    cupom(vendaDe(loja, 2, dia(2)), QStringLiteral("2"), {{1, dia(2)}}); // emitted coupon
    const int trocada = vendaDe(loja, 3, dia(3)); // coupon, then a cancelled NFC-e
    cupom(trocada, QStringLiteral("3"), {{1, dia(3, 9)}});
    nfce(trocada, loja, QStringLiteral("30"), 2, dia(4));
    nfe(vendaDe(loja, 4, dia(4)), "40", 5, dia(4));          // rejected NF-e
    nfe(vendaDe(loja, 5, dia(5)), "50", QVariant(), dia(5)); // NF-e without a situation yet
    nfce(vendaDe(loja, 6, dia(6)), loja, QStringLiteral("60"), 3, dia(6)); // NFC-e still in process
    cupom(vendaDe(loja, 7, dia(7)), QStringLiteral("7"), {{7, dia(7)}});   // coupon sent with error
    const int nova = vendaDe(loja, 8, dia(8)); // NFC-e authorised, later coupon cancelled
    nfce(nova, loja, QStringLiteral("80"), 1, dia(8, 9));
    cupom(nova, QStringLiteral("8"), {{1, dia(8, 10)}, {2, dia(8, 11)}});
    vendaDe(outraLoja, 9, dia(9));

    auto f = abre();
    f->chkAutorizadas->setChecked(true);
    f->Buscar();
    const QString A = QString::number(int(Icone::Autorizado)),
                  C = QString::number(int(Icone::Cancelado)),
                  P = QString::number(int(Icone::Pendente));
    EXPECT_EQ(linhas(*f), (QStringList{"R$ 8,00|CANCELADO|" + C, "R$ 7,00|EMITIDO COM ERRO|" + P,
                                       "R$ 6,00|PENDENTE|" + P, "R$ 5,00|PENDENTE|" + P,
                                       "R$ 4,00|REJEITADA|" + C, "R$ 3,00|CANCELADA|" + C,
                                       "R$ 2,00|EMITIDO|" + A, "R$ 1,00|PENDENTE|" + P}));
    EXPECT_EQ(f->lblAutorizados->text(), QStringLiteral("Autorizados: 1  "));
    EXPECT_EQ(f->lblCancelados->text(), QStringLiteral("Cancelados: 3  "));
    EXPECT_EQ(f->lblPendentes->text(), QStringLiteral("Pendentes: 4  "));
    EXPECT_EQ(f->Total(), Currency::fromInt(36));
    EXPECT_EQ(f->lblTotal->text(), QStringLiteral("TOTAL: R$ 36,00"));

    // Without "Exibir Vendas Autorizadas" only the sales with no document at all.
    f->chkAutorizadas->setChecked(false);
    f->Buscar();
    EXPECT_EQ(linhas(*f), (QStringList{"R$ 6,00|PENDENTE|" + P, "R$ 5,00|PENDENTE|" + P,
                                       "R$ 1,00|PENDENTE|" + P}));

    // The period of sale dates.
    f->chkAutorizadas->setChecked(true);
    f->chkFiltroData->setChecked(true);
    f->dedtIni->setDate(QDate(2026, 3, 2));
    f->dedtFim->setDate(QDate(2026, 3, 3));
    f->Buscar();
    EXPECT_EQ(f->lsvRegistros->topLevelItemCount(), 2);
}

TEST_F(MonitorEmissoes, LojaDeOutroUsuarioRecusada) {
    vendaDe(outraLoja, 9, dia(9));
    auto f = abre();
    dialogs->answer(mrOk, QStringLiteral("Nenhuma Loja com esse código foi encontrada!"));
    f->MontaLoja(8);
    EXPECT_FALSE(f->Loja.has_value());
    dialogs->answer(mrOk, QStringLiteral("Informe uma loja para realizar a busca!"));
    f->Buscar();
    EXPECT_EQ(f->lsvRegistros->topLevelItemCount(), 0);
}

TEST_F(MonitorEmissoes, OrdenacaoPorValorComoNumero) {
    for (double v : {9.0, 100.0, 20.0}) vendaDe(loja, v);
    auto f = abre();
    f->Buscar();
    f->Ordena(TfrmMonitoramentoEmissoes::cValor);
    EXPECT_EQ(coluna(f->lsvRegistros, TfrmMonitoramentoEmissoes::cValor),
              (QStringList{"R$ 9,00", "R$ 20,00", "R$ 100,00"}));
    f->Ordena(TfrmMonitoramentoEmissoes::cValor);
    EXPECT_EQ(coluna(f->lsvRegistros, TfrmMonitoramentoEmissoes::cValor),
              (QStringList{"R$ 100,00", "R$ 20,00", "R$ 9,00"}));
}

TEST_F(MonitorEmissoes, RelatorioComPeriodo) {
    vendaDe(loja, 10, dia(5));
    auto f = abre();
    dialogs->answer(mrOk, QStringLiteral("Nenhum lançamento localizado!"));
    f->btnVisualizarClick();
    struct Caso {
        bool filtro;
        QDate ini, fim;
        const char* periodo;
    };
    const Caso casos[] = {
            {false, QDate(2026, 3, 1), QDate(2026, 3, 31), "- Todo o período -"},
            {true, QDate(2026, 3, 5), QDate(2026, 3, 5), "05/03/2026"},
            {true, QDate(2026, 3, 1), QDate(2026, 3, 31), "01/03/2026 a 31/03/2026"},
    };
    for (const Caso& c : casos) {
        f->chkFiltroData->setChecked(c.filtro);
        f->dedtIni->setDate(c.ini);
        f->dedtFim->setDate(c.fim);
        f->Buscar();
        report::Report rep;
        f->PreparaRelatorio(rep);
        EXPECT_EQ(rep.variableValue(QStringLiteral("PERIODO")).toText(),
                  QString::fromUtf8(c.periodo));
        EXPECT_EQ(rep.variableValue(QStringLiteral("LOJAVISUALIZA")).toText(),
                  QStringLiteral("LOJA CENTRO"));
        EXPECT_NO_THROW(rep.prepare());
        ConfereExportacaoDeclarada(rep);
    }
}
