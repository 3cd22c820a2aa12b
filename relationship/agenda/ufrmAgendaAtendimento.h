#pragma once
#include "core/ufrmSimples.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QAction;
class TfrmAgendarAtendimento;
namespace db {
class Query;
}

// The service days of one competence per store and unit ("Agenda") and the
// customers booked on one of them ("Marcações"), with the sale of a booking.
class TfrmAgendaAtendimento : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAgendaAtendimento(QWidget* parent = nullptr);

    int idAgenda = 0;
    int idLoja = 0;
    int idUnidade = 0;

    QTabWidget* PGC;
    QWidget* tbsAgenda;
    QWidget* tbsMarcacoes;
    QLineEdit* medtCompetencia;
    QCheckBox* chkSomenteAtivos;
    QComboBox* cmbLoja;
    QComboBox* cmbUnidade;
    QComboBox* cbbRegional;
    QPushButton* btnLocalizar;
    QTreeWidget* lsvAgenda;
    QPushButton* btnIncluir;
    QPushButton* btnAlterar;
    QPushButton* btnCancelar;
    QPushButton* btnRemover;
    QLineEdit* edtData;
    QLineEdit* edtLoja;
    QLineEdit* edtUnidade;
    QTreeWidget* lsvAgendamentos;
    QAction* ReMarcar1;
    QPushButton* btnMarcar;
    QPushButton* btnEditar;
    QPushButton* btnDesmarcar;
    QPushButton* btnGerarVenda;
    db::Query* qryAgenda;
    db::Query* qryAgendamentos;

    void MontaAgenda();
    void MontaAgendamentos();
    void btnLocalizarClick();
    void lsvAgendaDblClick();
    void btnIncluirClick();
    void btnAlterarClick();
    void btnCancelarClick();
    void btnRemoverClick();
    void btnMarcarClick();
    void btnEditarClick();
    void btnDesmarcarClick();
    void ReMarcar1Click();
    void btnGerarVendaClick();

protected:
    void FormShow() override;

private:
    // The buttons the user's operations open; run again when they change
    // while the screen is open.
    void AplicaPermissoes();
    void MontaLoja();
    void MontaUnidade();
    void MontaRegional();
    // The selected day / booking located in its query; false when none is selected.
    bool LocalizaDia();
    bool LocalizaAgendamento();
    void ExecutaDia(const QString& procedimento,
                    const std::function<void(TfrmAgendarAtendimento*)>& dialogo, int dia);
    void AbreAgendamento(int idAgendamento, const QString& local);
    db::Query* qry;
};
