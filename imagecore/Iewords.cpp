/*
 * Supplies the image library's dialog words in several languages. A constant built-in table, word
 * by word and language by language, is copied on first use into one mutable process-wide table,
 * which ieMessages owns. iemsg reads that table: it resolves msSystem from the locale environment
 * variables, maps languages out of range to English, and falls back to English for empty entries.
 * IESetTranslationWord overrides single cells, and IESetDefaultTranslationWords writes the
 * built-in texts back over them.
 */
#include "imagecore/Iewords.h"

#include <array>
#include <cstdlib>
#include <cctype>
#include <cstring>

namespace {

// The number of columns in every row of kBuiltIn, counted from msEnglish. Each row must give all
// eleven entries as strings; an empty string stands for a missing text. Both loops below
// dereference every entry, and an omitted initializer would leave a null pointer there.
constexpr int kBuiltInLanguages = 11;  // msEnglish .. msPolish

// One row per word, columns in language order English, Italian, German, Spanish, French, Portuguese,
// Greek, Russian, Dutch, Swedish, Polish; an empty text means "no built-in text".
const char* const kBuiltIn[IEMSG_COUNT][kBuiltInLanguages] = {
    {"Preview", "Anteprima", "Vorschau", "Vista previa", "Aperçu", "Pré-visualização", "Προεπισκόπηση", "Просмотр", "Voorbeeld", "Förhandsgranskning", "Podgląd"},
    {"Original", "Originale", "Original", "Original", "Original", "Original", "Πρωτότυπο", "Оригинал", "Origineel", "Original", "Oryginał"},
    {"Result", "Risultato", "Ergebnis", "Resultado", "Résultat", "Resultado", "Αποτέλεσμα", "Результат", "Resultaat", "Resultat", "Wynik"},
    {"OK", "OK", "OK", "Aceptar", "OK", "OK", "OK", "ОК", "OK", "OK", "OK"},
    {"Cancel", "Annulla", "Abbrechen", "Cancelar", "Annuler", "Cancelar", "Άκυρο", "Отмена", "Annuleren", "Avbryt", "Anuluj"},
    {"Lock preview", "Blocca anteprima", "Vorschau sperren", "Bloquear vista previa", "Verrouiller l'aperçu", "Bloquear pré-visualização", "Κλείδωμα προεπισκόπησης", "Зафиксировать просмотр", "Voorbeeld vergrendelen", "Lås förhandsgranskning", "Zablokuj podgląd"},
    {"Copy Result to Original", "Copia il risultato nell'originale", "Ergebnis ins Original kopieren", "Copiar resultado al original", "Copier le résultat vers l'original", "Copiar resultado para o original", "Αντιγραφή αποτελέσματος στο πρωτότυπο", "Копировать результат в оригинал", "Resultaat naar origineel kopiëren", "Kopiera resultatet till originalet", "Kopiuj wynik do oryginału"},
    {"Contrast", "Contrasto", "Kontrast", "Contraste", "Contraste", "Contraste", "Αντίθεση", "Контраст", "Contrast", "Kontrast", "Kontrast"},
    {"Brightness", "Luminosità", "Helligkeit", "Brillo", "Luminosité", "Brilho", "Φωτεινότητα", "Яркость", "Helderheid", "Ljusstyrka", "Jasność"},
    {"Hue", "Tonalità", "Farbton", "Tono", "Teinte", "Matiz", "Απόχρωση", "Оттенок", "Tint", "Nyans", "Odcień"},
    {"Saturation", "Saturazione", "Sättigung", "Saturación", "Saturation", "Saturação", "Κορεσμός", "Насыщенность", "Verzadiging", "Mättnad", "Nasycenie"},
    {"Value", "Valore", "Wert", "Valor", "Valeur", "Valor", "Τιμή", "Значение", "Waarde", "Värde", "Wartość"},
    {"Base color", "Colore base", "Grundfarbe", "Color base", "Couleur de base", "Cor base", "Βασικό χρώμα", "Исходный цвет", "Basiskleur", "Grundfärg", "Kolor bazowy"},
    {"New color", "Nuovo colore", "Neue Farbe", "Nuevo color", "Nouvelle couleur", "Nova cor", "Νέο χρώμα", "Новый цвет", "Nieuwe kleur", "Ny färg", "Nowy kolor"},
    {"Luminosity", "Luminanza", "Luminanz", "Luminosidad", "Luminance", "Luminosidade", "Λαμπρότητα", "Светимость", "Lichtsterkte", "Luminans", "Luminancja"},
    {"Red", "Rosso", "Rot", "Rojo", "Rouge", "Vermelho", "Κόκκινο", "Красный", "Rood", "Röd", "Czerwony"},
    {"Green", "Verde", "Grün", "Verde", "Vert", "Verde", "Πράσινο", "Зелёный", "Groen", "Grön", "Zielony"},
    {"Blue", "Blu", "Blau", "Azul", "Bleu", "Azul", "Μπλε", "Синий", "Blauw", "Blå", "Niebieski"},
    {"Filter values", "Valori del filtro", "Filterwerte", "Valores del filtro", "Valeurs du filtre", "Valores do filtro", "Τιμές φίλτρου", "Значения фильтра", "Filterwaarden", "Filtervärden", "Wartości filtru"},
    {"Presets", "Predefiniti", "Voreinstellungen", "Preajustes", "Préréglages", "Predefinições", "Προεπιλογές", "Предустановки", "Voorinstellingen", "Förinställningar", "Ustawienia wstępne"},
    {"Divisor", "Divisore", "Divisor", "Divisor", "Diviseur", "Divisor", "Διαιρέτης", "Делитель", "Deler", "Divisor", "Dzielnik"},
    {"Load", "Carica", "Laden", "Cargar", "Charger", "Carregar", "Φόρτωση", "Загрузить", "Laden", "Läs in", "Wczytaj"},
    {"Save", "Salva", "Speichern", "Guardar", "Enregistrer", "Guardar", "Αποθήκευση", "Сохранить", "Opslaan", "Spara", "Zapisz"},
    {"Equalization", "Equalizzazione", "Ausgleich", "Ecualización", "Égalisation", "Equalização", "Εξισορρόπηση", "Выравнивание", "Egalisatie", "Utjämning", "Wyrównanie"},
    {"Threshold", "Soglia", "Schwellenwert", "Umbral", "Seuil", "Limiar", "Κατώφλι", "Порог", "Drempel", "Tröskel", "Próg"},
    {"Equalize", "Equalizza", "Ausgleichen", "Ecualizar", "Égaliser", "Equalizar", "Εξίσωση", "Выровнять", "Egaliseren", "Utjämna", "Wyrównaj"},
    {"Histogram", "Istogramma", "Histogramm", "Histograma", "Histogramme", "Histograma", "Ιστόγραμμα", "Гистограмма", "Histogram", "Histogram", "Histogram"},
    {"Gray", "Grigio", "Grau", "Gris", "Gris", "Cinzento", "Γκρι", "Серый", "Grijs", "Grå", "Szary"},
    {"Light", "Luce", "Licht", "Luz", "Lumière", "Luz", "Φως", "Свет", "Licht", "Ljus", "Światło"},
    {"Left", "Sinistra", "Links", "Izquierda", "Gauche", "Esquerda", "Αριστερά", "Слева", "Links", "Vänster", "Lewo"},
    {"Top", "Alto", "Oben", "Arriba", "Haut", "Topo", "Πάνω", "Сверху", "Boven", "Överkant", "Góra"},
    {"Width", "Larghezza", "Breite", "Ancho", "Largeur", "Largura", "Πλάτος", "Ширина", "Breedte", "Bredd", "Szerokość"},
    {"Height", "Altezza", "Höhe", "Alto", "Hauteur", "Altura", "Ύψος", "Высота", "Hoogte", "Höjd", "Wysokość"},
    {"Color", "Colore", "Farbe", "Color", "Couleur", "Cor", "Χρώμα", "Цвет", "Kleur", "Färg", "Kolor"},
    {"Original image quantity", "Quantità immagine originale", "Anteil des Originalbilds", "Cantidad de imagen original", "Quantité d'image originale", "Quantidade da imagem original", "Ποσότητα πρωτότυπης εικόνας", "Доля исходного изображения", "Hoeveelheid origineel beeld", "Andel originalbild", "Udział obrazu oryginalnego"},
    {"Lens", "Lente", "Linse", "Lente", "Lentille", "Lente", "Φακός", "Линза", "Lens", "Lins", "Soczewka"},
    {"Refraction", "Rifrazione", "Brechung", "Refracción", "Réfraction", "Refração", "Διάθλαση", "Преломление", "Breking", "Brytning", "Załamanie"},
    {"Parameters Preview", "Anteprima parametri", "Parametervorschau", "Vista previa de parámetros", "Aperçu des paramètres", "Pré-visualização de parâmetros", "Προεπισκόπηση παραμέτρων", "Просмотр параметров", "Voorbeeld van parameters", "Förhandsgranskning av parametrar", "Podgląd parametrów"},
    {"Quality", "Qualità", "Qualität", "Calidad", "Qualité", "Qualidade", "Ποιότητα", "Качество", "Kwaliteit", "Kvalitet", "Jakość"},
    {"DCT method", "Metodo DCT", "DCT-Methode", "Método DCT", "Méthode DCT", "Método DCT", "Μέθοδος DCT", "Метод DCT", "DCT-methode", "DCT-metod", "Metoda DCT"},
    {"Smoothing factor", "Fattore di smussatura", "Glättungsfaktor", "Factor de suavizado", "Facteur de lissage", "Fator de suavização", "Συντελεστής εξομάλυνσης", "Коэффициент сглаживания", "Afvlakkingsfactor", "Utjämningsfaktor", "Współczynnik wygładzania"},
    {"Gray scale", "Scala di grigi", "Graustufen", "Escala de grises", "Niveaux de gris", "Escala de cinzentos", "Κλίμακα του γκρι", "Оттенки серого", "Grijswaarden", "Gråskala", "Skala szarości"},
    {"Optimal Huffman", "Huffman ottimale", "Optimaler Huffman", "Huffman óptimo", "Huffman optimal", "Huffman otimizado", "Βέλτιστο Huffman", "Оптимальный Хаффман", "Optimale Huffman", "Optimal Huffman", "Optymalny Huffman"},
    {"Original size", "Dimensione originale", "Originalgröße", "Tamaño original", "Taille originale", "Tamanho original", "Αρχικό μέγεθος", "Исходный размер", "Oorspronkelijke grootte", "Originalstorlek", "Rozmiar oryginalny"},
    {"Compressed size", "Dimensione compressa", "Komprimierte Größe", "Tamaño comprimido", "Taille compressée", "Tamanho comprimido", "Συμπιεσμένο μέγεθος", "Сжатый размер", "Gecomprimeerde grootte", "Komprimerad storlek", "Rozmiar po kompresji"},
    {"Advanced", "Avanzate", "Erweitert", "Avanzado", "Avancé", "Avançado", "Για προχωρημένους", "Дополнительно", "Geavanceerd", "Avancerat", "Zaawansowane"},
    {"Progressive", "Progressivo", "Progressiv", "Progresivo", "Progressif", "Progressivo", "Προοδευτικό", "Прогрессивный", "Progressief", "Progressiv", "Progresywny"},
    {"Compression", "Compressione", "Komprimierung", "Compresión", "Compression", "Compressão", "Συμπίεση", "Сжатие", "Compressie", "Komprimering", "Kompresja"},
    {"Image index", "Indice immagine", "Bildindex", "Índice de imagen", "Index de l'image", "Índice da imagem", "Δείκτης εικόνας", "Номер изображения", "Beeldindex", "Bildindex", "Indeks obrazu"},
    {"Photometric", "Fotometrica", "Photometrie", "Fotométrica", "Photométrie", "Fotométrica", "Φωτομετρία", "Фотометрия", "Fotometrie", "Fotometri", "Fotometria"},
    {"Scanned document info", "Informazioni documento acquisito", "Angaben zum gescannten Dokument", "Información del documento escaneado", "Informations sur le document numérisé", "Informações do documento digitalizado", "Πληροφορίες σαρωμένου εγγράφου", "Сведения о сканированном документе", "Gegevens gescand document", "Information om skannat dokument", "Informacje o zeskanowanym dokumencie"},
    {"Name", "Nome", "Name", "Nombre", "Nom", "Nome", "Όνομα", "Имя", "Naam", "Namn", "Nazwa"},
    {"Description", "Descrizione", "Beschreibung", "Descripción", "Description", "Descrição", "Περιγραφή", "Описание", "Beschrijving", "Beskrivning", "Opis"},
    {"Page name", "Nome pagina", "Seitenname", "Nombre de página", "Nom de la page", "Nome da página", "Όνομα σελίδας", "Имя страницы", "Paginanaam", "Sidnamn", "Nazwa strony"},
    {"Page number", "Numero pagina", "Seitennummer", "Número de página", "Numéro de page", "Número da página", "Αριθμός σελίδας", "Номер страницы", "Paginanummer", "Sidnummer", "Numer strony"},
    {"of", "di", "von", "de", "de", "de", "από", "из", "van", "av", "z"},
    {"Horiz. Position (inch)", "Posiz. orizz. (pollici)", "Horiz. Position (Zoll)", "Posición horiz. (pulgadas)", "Position horiz. (pouces)", "Posição horiz. (polegadas)", "Οριζ. θέση (ίντσες)", "Гориз. позиция (дюймы)", "Horiz. positie (inch)", "Horis. position (tum)", "Poz. pozioma (cale)"},
    {"Vert. Position (inch)", "Posiz. vert. (pollici)", "Vert. Position (Zoll)", "Posición vert. (pulgadas)", "Position vert. (pouces)", "Posição vert. (polegadas)", "Κάθ. θέση (ίντσες)", "Верт. позиция (дюймы)", "Vert. positie (inch)", "Vert. position (tum)", "Poz. pionowa (cale)"},
    {"Colors", "Colori", "Farben", "Colores", "Couleurs", "Cores", "Χρώματα", "Цвета", "Kleuren", "Färger", "Kolory"},
    {"Transparent", "Trasparente", "Transparent", "Transparente", "Transparent", "Transparente", "Διαφανές", "Прозрачный", "Transparant", "Transparent", "Przezroczysty"},
    {"Transparent color", "Colore trasparente", "Transparente Farbe", "Color transparente", "Couleur transparente", "Cor transparente", "Διαφανές χρώμα", "Прозрачный цвет", "Transparante kleur", "Transparent färg", "Kolor przezroczysty"},
    {"Interlaced", "Interlacciato", "Zeilensprung", "Entrelazado", "Entrelacé", "Entrelaçado", "Πεπλεγμένο", "Чересстрочный", "Geïnterlinieerd", "Sammanflätad", "Z przeplotem"},
    {"Background", "Sfondo", "Hintergrund", "Fondo", "Arrière-plan", "Fundo", "Φόντο", "Фон", "Achtergrond", "Bakgrund", "Tło"},
    {"Horiz. Position", "Posiz. orizz.", "Horiz. Position", "Posición horiz.", "Position horiz.", "Posição horiz.", "Οριζ. θέση", "Гориз. позиция", "Horiz. positie", "Horis. position", "Poz. pozioma"},
    {"Vert. Position", "Posiz. vert.", "Vert. Position", "Posición vert.", "Position vert.", "Posição vert.", "Κάθ. θέση", "Верт. позиция", "Vert. positie", "Vert. position", "Poz. pionowa"},
    {"Delay time", "Tempo di ritardo", "Verzögerung", "Tiempo de retardo", "Délai", "Tempo de atraso", "Χρόνος καθυστέρησης", "Задержка", "Vertraging", "Fördröjning", "Opóźnienie"},
    {"Filter", "Filtro", "Filter", "Filtro", "Filtre", "Filtro", "Φίλτρο", "Фильтр", "Filter", "Filter", "Filtr"},
    {"Wave", "Onda", "Welle", "Onda", "Onde", "Onda", "Κύμα", "Волна", "Golf", "Våg", "Fala"},
    {"Amplitude", "Ampiezza", "Amplitude", "Amplitud", "Amplitude", "Amplitude", "Πλάτος κύματος", "Амплитуда", "Amplitude", "Amplitud", "Amplituda"},
    {"Wave length", "Lunghezza d'onda", "Wellenlänge", "Longitud de onda", "Longueur d'onde", "Comprimento de onda", "Μήκος κύματος", "Длина волны", "Golflengte", "Våglängd", "Długość fali"},
    {"Phase", "Fase", "Phase", "Fase", "Phase", "Fase", "Φάση", "Фаза", "Fase", "Fas", "Faza"},
    {"Reflective", "Riflettente", "Spiegelnd", "Reflectante", "Réfléchissant", "Refletor", "Ανακλαστικό", "Отражающий", "Reflecterend", "Reflekterande", "Odbijający"},
    {"User filter", "Filtro utente", "Benutzerfilter", "Filtro de usuario", "Filtre utilisateur", "Filtro do utilizador", "Φίλτρο χρήστη", "Пользовательский фильтр", "Gebruikersfilter", "Användarfilter", "Filtr użytkownika"},
    {"Morphing filters", "Filtri morfologici", "Morphologische Filter", "Filtros morfológicos", "Filtres morphologiques", "Filtros morfológicos", "Μορφολογικά φίλτρα", "Морфологические фильтры", "Morfologische filters", "Morfologiska filter", "Filtry morfologiczne"},
    {"Window size", "Dimensione finestra", "Fenstergröße", "Tamaño de ventana", "Taille de la fenêtre", "Tamanho da janela", "Μέγεθος παραθύρου", "Размер окна", "Venstergrootte", "Fönsterstorlek", "Rozmiar okna"},
    {"Maximum", "Massimo", "Maximum", "Máximo", "Maximum", "Máximo", "Μέγιστο", "Максимум", "Maximum", "Maximum", "Maksimum"},
    {"Minimum", "Minimo", "Minimum", "Mínimo", "Minimum", "Mínimo", "Ελάχιστο", "Минимум", "Minimum", "Minimum", "Minimum"},
    {"Opening", "Apertura", "Öffnung", "Apertura", "Ouverture", "Abertura", "Άνοιγμα", "Размыкание", "Opening", "Öppning", "Otwarcie"},
    {"Closing", "Chiusura", "Schließung", "Cierre", "Fermeture", "Fecho", "Κλείσιμο", "Замыкание", "Sluiting", "Slutning", "Zamknięcie"},
    {"Rotate", "Ruota", "Drehen", "Girar", "Rotation", "Rodar", "Περιστροφή", "Поворот", "Draaien", "Rotera", "Obróć"},
    {"Flip", "Capovolgi", "Spiegeln", "Voltear", "Retourner", "Inverter", "Αναστροφή", "Отражение", "Spiegelen", "Vänd", "Odbij"},
    {"Horizontal", "Orizzontale", "Horizontal", "Horizontal", "Horizontal", "Horizontal", "Οριζόντια", "По горизонтали", "Horizontaal", "Vågrätt", "Poziomo"},
    {"Vertical", "Verticale", "Vertikal", "Vertical", "Vertical", "Vertical", "Κατακόρυφα", "По вертикали", "Verticaal", "Lodrätt", "Pionowo"},
    {"Frequency domain image", "Immagine nel dominio della frequenza", "Bild im Frequenzbereich", "Imagen en el dominio de la frecuencia", "Image dans le domaine fréquentiel", "Imagem no domínio da frequência", "Εικόνα στο πεδίο συχνοτήτων", "Изображение в частотной области", "Beeld in het frequentiedomein", "Bild i frekvensplanet", "Obraz w dziedzinie częstotliwości"},
    {"Select the region to clean", "Seleziona la regione da pulire", "Zu bereinigenden Bereich wählen", "Seleccione la región a limpiar", "Sélectionnez la région à nettoyer", "Selecione a região a limpar", "Επιλέξτε την περιοχή για καθαρισμό", "Выберите область для очистки", "Selecteer het te wissen gebied", "Välj området som ska rensas", "Zaznacz obszar do wyczyszczenia"},
    {"Clear", "Cancella", "Löschen", "Borrar", "Effacer", "Limpar", "Απαλοιφή", "Очистить", "Wissen", "Rensa", "Wyczyść"},
    {"Reset", "Ripristina", "Zurücksetzen", "Restablecer", "Réinitialiser", "Repor", "Επαναφορά", "Сброс", "Herstellen", "Återställ", "Resetuj"},
    {"Animate", "Anima", "Animieren", "Animar", "Animer", "Animar", "Κίνηση", "Анимировать", "Animeren", "Animera", "Animuj"},
    {"Load filter", "Carica filtro", "Filter laden", "Cargar filtro", "Charger un filtre", "Carregar filtro", "Φόρτωση φίλτρου", "Загрузить фильтр", "Filter laden", "Läs in filter", "Wczytaj filtr"},
    {"Save filter", "Salva filtro", "Filter speichern", "Guardar filtro", "Enregistrer le filtre", "Guardar filtro", "Αποθήκευση φίλτρου", "Сохранить фильтр", "Filter opslaan", "Spara filter", "Zapisz filtr"},
    {"Bump map", "Mappa di rilievo", "Reliefkarte", "Mapa de relieve", "Placage de relief", "Mapa de relevo", "Χάρτης ανάγλυφου", "Карта рельефа", "Reliëfkaart", "Reliefkarta", "Mapa wypukłości"},
    {"Print", "Stampa", "Drucken", "Imprimir", "Imprimer", "Imprimir", "Εκτύπωση", "Печать", "Afdrukken", "Skriv ut", "Drukuj"},
    {"Margins", "Margini", "Ränder", "Márgenes", "Marges", "Margens", "Περιθώρια", "Поля", "Marges", "Marginaler", "Marginesy"},
    {"inches", "pollici", "Zoll", "pulgadas", "pouces", "polegadas", "ίντσες", "дюймы", "inch", "tum", "cale"},
    {"Right", "Destra", "Rechts", "Derecha", "Droite", "Direita", "Δεξιά", "Справа", "Rechts", "Höger", "Prawo"},
    {"Bottom", "Basso", "Unten", "Abajo", "Bas", "Base", "Κάτω", "Снизу", "Onder", "Nederkant", "Dół"},
    {"Position", "Posizione", "Position", "Posición", "Position", "Posição", "Θέση", "Положение", "Positie", "Position", "Położenie"},
    {"Size", "Dimensione", "Größe", "Tamaño", "Taille", "Tamanho", "Μέγεθος", "Размер", "Grootte", "Storlek", "Rozmiar"},
    {"Normal", "Normale", "Normal", "Normal", "Normal", "Normal", "Κανονικό", "Обычный", "Normaal", "Normal", "Normalny"},
    {"Fit to page", "Adatta alla pagina", "An Seite anpassen", "Ajustar a la página", "Ajuster à la page", "Ajustar à página", "Προσαρμογή στη σελίδα", "По размеру страницы", "Aan pagina aanpassen", "Anpassa till sidan", "Dopasuj do strony"},
    {"Stretch to page", "Estendi alla pagina", "Auf Seite strecken", "Estirar a la página", "Étirer sur la page", "Esticar à página", "Επέκταση στη σελίδα", "Растянуть на страницу", "Uitrekken tot pagina", "Sträck ut till sidan", "Rozciągnij na stronę"},
    {"Specified size", "Dimensione specificata", "Angegebene Größe", "Tamaño especificado", "Taille spécifiée", "Tamanho especificado", "Καθορισμένο μέγεθος", "Заданный размер", "Opgegeven grootte", "Angiven storlek", "Określony rozmiar"},
    {"Gamma correction", "Correzione gamma", "Gammakorrektur", "Corrección gamma", "Correction gamma", "Correção gama", "Διόρθωση γάμμα", "Гамма-коррекция", "Gammacorrectie", "Gammakorrigering", "Korekcja gamma"},
    {"Value", "Valore", "Wert", "Valor", "Valeur", "Valor", "Τιμή", "Значение", "Waarde", "Värde", "Wartość"},
    {"Print Setup", "Imposta stampa", "Druckeinrichtung", "Configurar impresión", "Configuration de l'impression", "Configurar impressão", "Ρύθμιση εκτύπωσης", "Настройка печати", "Afdrukinstelling", "Utskriftsformat", "Ustawienia wydruku"},
    {"Left Margin", "Margine sinistro", "Linker Rand", "Margen izquierdo", "Marge gauche", "Margem esquerda", "Αριστερό περιθώριο", "Левое поле", "Linkermarge", "Vänstermarginal", "Lewy margines"},
    {"Top Margin", "Margine superiore", "Oberer Rand", "Margen superior", "Marge haute", "Margem superior", "Επάνω περιθώριο", "Верхнее поле", "Bovenmarge", "Övre marginal", "Górny margines"},
    {"Right Margin", "Margine destro", "Rechter Rand", "Margen derecho", "Marge droite", "Margem direita", "Δεξί περιθώριο", "Правое поле", "Rechtermarge", "Högermarginal", "Prawy margines"},
    {"Bottom Margin", "Margine inferiore", "Unterer Rand", "Margen inferior", "Marge basse", "Margem inferior", "Κάτω περιθώριο", "Нижнее поле", "Ondermarge", "Nedre marginal", "Dolny margines"},
    {"Location/size", "Posizione/dimensione", "Position/Größe", "Ubicación/tamaño", "Emplacement/taille", "Localização/tamanho", "Θέση/μέγεθος", "Положение/размер", "Locatie/grootte", "Placering/storlek", "Położenie/rozmiar"},
    {"Top Left", "In alto a sinistra", "Oben links", "Arriba a la izquierda", "En haut à gauche", "Superior esquerdo", "Πάνω αριστερά", "Вверху слева", "Linksboven", "Överst till vänster", "U góry po lewej"},
    {"Top Center", "In alto al centro", "Oben Mitte", "Arriba al centro", "En haut au centre", "Superior centro", "Πάνω στο κέντρο", "Вверху по центру", "Midden boven", "Överst i mitten", "U góry na środku"},
    {"Top Right", "In alto a destra", "Oben rechts", "Arriba a la derecha", "En haut à droite", "Superior direito", "Πάνω δεξιά", "Вверху справа", "Rechtsboven", "Överst till höger", "U góry po prawej"},
    {"Center Left", "Al centro a sinistra", "Mitte links", "Centro a la izquierda", "Au centre à gauche", "Centro esquerdo", "Κέντρο αριστερά", "В центре слева", "Midden links", "Mitten till vänster", "Na środku po lewej"},
    {"Center", "Centro", "Mitte", "Centro", "Centre", "Centro", "Κέντρο", "По центру", "Midden", "Mitten", "Środek"},
    {"Center Right", "Al centro a destra", "Mitte rechts", "Centro a la derecha", "Au centre à droite", "Centro direito", "Κέντρο δεξιά", "В центре справа", "Midden rechts", "Mitten till höger", "Na środku po prawej"},
    {"Bottom Left", "In basso a sinistra", "Unten links", "Abajo a la izquierda", "En bas à gauche", "Inferior esquerdo", "Κάτω αριστερά", "Внизу слева", "Linksonder", "Nederst till vänster", "Na dole po lewej"},
    {"Bottom Center", "In basso al centro", "Unten Mitte", "Abajo al centro", "En bas au centre", "Inferior centro", "Κάτω στο κέντρο", "Внизу по центру", "Midden onder", "Nederst i mitten", "Na dole na środku"},
    {"Bottom Right", "In basso a destra", "Unten rechts", "Abajo a la derecha", "En bas à droite", "Inferior direito", "Κάτω δεξιά", "Внизу справа", "Rechtsonder", "Nederst till höger", "Na dole po prawej"},
    {"Close", "Chiudi", "Schließen", "Cerrar", "Fermer", "Fechar", "Κλείσιμο", "Закрыть", "Sluiten", "Stäng", "Zamknij"},
    {"Apply", "Applica", "Anwenden", "Aplicar", "Appliquer", "Aplicar", "Εφαρμογή", "Применить", "Toepassen", "Verkställ", "Zastosuj"},
    {"Measure Units", "Unità di misura", "Maßeinheiten", "Unidades de medida", "Unités de mesure", "Unidades de medida", "Μονάδες μέτρησης", "Единицы измерения", "Maateenheden", "Måttenheter", "Jednostki miary"},
    {"Units", "Unità", "Einheiten", "Unidades", "Unités", "Unidades", "Μονάδες", "Единицы", "Eenheden", "Enheter", "Jednostki"},
    {"Rate", "Tasso", "Rate", "Tasa", "Taux", "Taxa", "Ρυθμός", "Скорость", "Snelheid", "Hastighet", ""},
};

}  // namespace

// Returns the single shared table, so a write through it by IESetTranslationWord is seen by every
// later iemsg. The static is initialised exactly once, on the first call from any of the functions
// here, and C++ guarantees that the lambda runs only once even when first calls race.
TIEMessages& ieMessages() {
    static TIEMessages table = [] {
        TIEMessages t;
        for (int lang = 0; lang < kBuiltInLanguages; ++lang)
            for (int w = 0; w < IEMSG_COUNT; ++w) t[size_t(msEnglish + lang)][size_t(w)] = kBuiltIn[w][lang];
        return t;
    }();
    // The reference stays valid for the whole program, so callers may hold it.
    return table;
}

namespace {

// The language of the process's locale (LC_ALL, then LC_MESSAGES, then LANG, as the C library
// chooses); only the languages with their own dialog texts are chosen, every other one is English.
TMsgLanguage SystemLanguage() {
    const char* locale = nullptr;
    // The first variable that is set and non-empty wins. When none is, locale ends up as the
    // result for LANG, which is null or an empty string.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = std::getenv(name);
        if (locale && *locale) break;
    }
    // Only null is caught here. An empty LANG goes on to the comparisons below, matches no code
    // and also ends in English.
    if (!locale) return msEnglish;
    // Two-letter language codes in lower case. A locale whose code is not listed, Swedish and
    // Polish among them, resolves to English.
    static const struct {
        const char* code;
        TMsgLanguage language;
    } kMap[] = {{"de", msGerman},  {"el", msGreek},      {"es", msSpanish}, {"fr", msFrench},
                {"it", msItalian}, {"nl", msDutch},      {"pt", msPortuguese}, {"ru", msRussian}};
    for (const auto& m : kMap)
        if (std::strncmp(locale, m.code, 2) == 0 && !std::isalpha(static_cast<unsigned char>(locale[2])))
            return m.language;
    // The locale is read again on every msSystem lookup, so a change to the environment takes
    // effect at the next call.
    return msEnglish;
}

}  // namespace

// Returns a copy of the entry, so later translation changes do not alter a string already
// returned.
std::string iemsg(TMsgLanguageWords Word, TMsgLanguage Language) {
    const TIEMessages& t = ieMessages();
    // A word out of range yields an empty string before any row is touched.
    if (Word >= IEMSG_COUNT) return {};
    // msSystem is tested before the msUser bound, so it is resolved through the locale whatever
    // its place among the enumerators.
    if (Language == msSystem) return t[SystemLanguage()][Word];
    // Any language past msUser is read as English rather than indexing past the table; msUser
    // itself is kept.
    if (Language > msUser) Language = msEnglish;
    const std::string& text = t[Language][Word];
    // An empty entry falls back to English. Example: Polish has no built-in text for the last
    // word, so iemsg returns the English "Rate" until IESetTranslationWord supplies one.
    return text.empty() ? t[msEnglish][Word] : text;
}

void IESetTranslationWord(TMsgLanguage Language, TMsgLanguageWords Word, const std::string& Text) {
    // msSystem has no row of its own, and a language or word out of range has no cell, so these
    // calls change nothing and report nothing.
    if (Language == msSystem || Language > msUser || Word >= IEMSG_COUNT) return;
    // Writes one cell of the shared table. An empty Text makes iemsg fall back to English for that
    // word and language.
    ieMessages()[Language][Word] = Text;
}

// Writes the built-in texts back over any overrides for the eleven built-in languages. Empty
// built-in entries are skipped, so a text set for a cell with no built-in one survives, as do rows
// past the built-in languages.
void IESetDefaultTranslationWords() {
    for (int lang = 0; lang < kBuiltInLanguages; ++lang)
        for (int w = 0; w < IEMSG_COUNT; ++w)
            if (*kBuiltIn[w][lang])
                IESetTranslationWord(TMsgLanguage(msEnglish + lang), TMsgLanguageWords(w), kBuiltIn[w][lang]);
}
