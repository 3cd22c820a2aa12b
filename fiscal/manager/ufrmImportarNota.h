#pragma once
#include "LeituraCFe.h"

#include <QDateTime>
#include <QVariant>
#include "core/ufrmSimples.h"

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class RadioGroup;
class TIntegerEdt;

// Repairs the fiscal records of a sale from a CF-e XML file: a coupon that
// was emitted but never recorded (or recorded with wrong data) is tied to
// the chosen sale; on the fiscal-manager route the file may also go to the
// cloud manager's import. The shop comes from the file but must be one of
// the user's shops; the cloud is called before the database transaction
// opens, never inside it.
class TfrmImportarNota : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmImportarNota(QWidget* parent = nullptr);
    ~TfrmImportarNota() override;

    enum Sistema { Enotas = 0, TecnoSpeed = 1 };

    // One entry of the customer's sales list.
    struct DocFiscal {
        int idVenda = 0;
        int idCupomFiscal = 0;
        int idEventoCupomFiscal = 0;
        int idUsuario = 0;
        QVariant dtEvento;
        Currency vlVendaTotal;
    };

    QLineEdit* edtArquivo;
    QToolButton* btnArquivo;
    QLineEdit* edtCliente;
    QToolButton* btnCliente;
    QComboBox* cmbPessoa;
    QComboBox* cmbDocFiscal;
    TIntegerEdt* iedtLoja;
    QLineEdit* edtLoja;
    RadioGroup* rgSistema;
    QCheckBox* chkEnviaArquivo;
    QPushButton* btnEnviarCupom;
    QPushButton* btnCorrigirEvento;
    QPlainTextEdit* mmoResumo;

    // The coupon read from the chosen file.
    std::optional<manager::CFeLido> Cupom;
    // The shop of the file, when it is one of the user's.
    int idLoja = 0;
    std::vector<DocFiscal> Docs;

    // Sends the XML to the cloud manager for the shop; raises "Não foi
    // possível enviar, tente novamente" unless the cloud acknowledged it.
    // Tests replace it to reach a fake.
    std::function<void(int idLoja, const QByteArray& xml)> EnviaArquivo;

    void CarregaArquivo(const QString& caminho);
    void CarregaLoja(int id);
    void PesquisaCliente(const QString& nome);
    void CarregaVendas(int idPessoa);
    void btnArquivoClick();
    void btnClienteClick();
    void btnEnviarCupomClick();
    void btnCorrigirEventoClick();

private:
    // The chosen entry after the sale and total checks; nullptr (after the
    // message) when they fail.
    const DocFiscal* docEscolhido();
    void enviaSeMarcado();
    void sistemaMudou(int indice);
    // Writes the coupon of the entry: a new row (insert) or the entry's row.
    void gravaCupom(const DocFiscal& doc, bool insere);
    // Sends the file when ticked, writes the coupon in one transaction and
    // reloads the sales; a failure is shown.
    void enviaCupom(DocFiscal doc, bool insere);
};
