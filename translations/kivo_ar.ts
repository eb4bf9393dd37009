<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name>AboutBox</name>
    <message>
        <source>Homepage: </source>
        <translation>الصفحة الرئيسية: </translation>
    </message>
    <message>
        <source>Kivo is free software under the %1, version 3 or any later version. The Silk icons are by Mark James, under %2.</source>
        <translation>كيفو برنامج حر يخضع لـ%1، الإصدار 3 أو أي إصدار لاحق. أيقونات Silk من تصميم مارك جيمس، وتخضع لـ%2.</translation>
    </message>
    <message>
        <source>GNU General Public License</source>
        <translation>رخصة جنو العمومية العامة</translation>
    </message>
    <message>
        <source>Creative Commons Attribution 3.0</source>
        <translation>رخصة المشاع الإبداعي نسب المصنف 3.0</translation>
    </message>
    <message>
        <source>Kivo ver %1</source>
        <translation>كيفو الإصدار %1</translation>
    </message>
    <message>
        <source>Kivo is a simple and useful plain text program for bidirectional texts:</source>
        <translation>كيفو برنامج بسيط ومفيد لتحرير النصوص العادية ثنائية الاتجاه:</translation>
    </message>
    <message>
        <source> Start your paragraph with a Right-to-left mark to make it right-aligned!</source>
        <translation> ابدأ فقرتك بعلامة من اليمين إلى اليسار لتصبح محاذاتها إلى اليمين!</translation>
    </message>
    <message>
        <source>Created by </source>
        <translation>من إنشاء </translation>
    </message>
    <message>
        <source>Some icons provided from </source>
        <translation>بعض الأيقونات مأخوذة من </translation>
    </message>
    <message>
        <source>Silk icon set</source>
        <translation>مجموعة أيقونات Silk</translation>
    </message>
</context>
<context>
    <name>InvisibleCharacters</name>
    <message>
        <source>CHARACTER TABULATION</source>
        <translation>محرف الجدولة</translation>
    </message>
    <message>
        <source>NO-BREAK SPACE</source>
        <translation>مسافة غير فاصلة</translation>
    </message>
    <message>
        <source>ARABIC LETTER MARK</source>
        <translation>علامة الحرف العربي</translation>
    </message>
    <message>
        <source>ZERO WIDTH NON-JOINER</source>
        <translation>محرف عدم الوصل الصفري العرض</translation>
    </message>
    <message>
        <source>ZERO WIDTH JOINER</source>
        <translation>محرف الوصل الصفري العرض</translation>
    </message>
    <message>
        <source>LEFT-TO-RIGHT MARK</source>
        <translation>علامة من اليسار إلى اليمين</translation>
    </message>
    <message>
        <source>RIGHT-TO-LEFT MARK</source>
        <translation>علامة من اليمين إلى اليسار</translation>
    </message>
    <message>
        <source>LINE SEPARATOR</source>
        <translation>فاصل الأسطر</translation>
    </message>
    <message>
        <source>LEFT-TO-RIGHT EMBEDDING</source>
        <translation>تضمين من اليسار إلى اليمين</translation>
    </message>
    <message>
        <source>RIGHT-TO-LEFT EMBEDDING</source>
        <translation>تضمين من اليمين إلى اليسار</translation>
    </message>
    <message>
        <source>POP DIRECTIONAL FORMATTING</source>
        <translation>إنهاء التنسيق الاتجاهي</translation>
    </message>
    <message>
        <source>LEFT-TO-RIGHT OVERRIDE</source>
        <translation>فرض من اليسار إلى اليمين</translation>
    </message>
    <message>
        <source>RIGHT-TO-LEFT OVERRIDE</source>
        <translation>فرض من اليمين إلى اليسار</translation>
    </message>
    <message>
        <source>NARROW NO-BREAK SPACE</source>
        <translation>مسافة ضيقة غير فاصلة</translation>
    </message>
    <message>
        <source>LEFT-TO-RIGHT ISOLATE</source>
        <translation>عزل من اليسار إلى اليمين</translation>
    </message>
    <message>
        <source>RIGHT-TO-LEFT ISOLATE</source>
        <translation>عزل من اليمين إلى اليسار</translation>
    </message>
    <message>
        <source>FIRST STRONG ISOLATE</source>
        <translation>عزل باتجاه أول حرف قوي</translation>
    </message>
    <message>
        <source>POP DIRECTIONAL ISOLATE</source>
        <translation>إنهاء العزل الاتجاهي</translation>
    </message>
</context>
<context>
    <name>LoadProgress</name>
    <message>
        <source>Loading %1…</source>
        <translation>جارٍ تحميل %1…</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>File</source>
        <translation>ملف</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>تحرير</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>مساعدة</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>تنسيق</translation>
    </message>
    <message>
        <source>View</source>
        <translation>عرض</translation>
    </message>
    <message>
        <source>Main Toolbar</source>
        <translation>شريط الأدوات الرئيسي</translation>
    </message>
    <message>
        <source>Edit Toolbar</source>
        <translation>شريط أدوات التحرير</translation>
    </message>
    <message>
        <source>Find and Replace</source>
        <translation>بحث واستبدال</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>استبدال بـ:</translation>
    </message>
    <message>
        <source>Find what:</source>
        <translation>البحث عن:</translation>
    </message>
    <message>
        <source>Replace ˅</source>
        <translation>استبدال ˅</translation>
    </message>
    <message>
        <source>Find ˄</source>
        <translation>بحث ˄</translation>
    </message>
    <message>
        <source>Find ˅</source>
        <translation>بحث ˅</translation>
    </message>
    <message>
        <source>Find All</source>
        <translation>إيجاد الكل</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>استبدال الكل</translation>
    </message>
    <message>
        <source>Match...</source>
        <translation>المطابقة...</translation>
    </message>
    <message>
        <source>Replace ˄</source>
        <translation>استبدال ˄</translation>
    </message>
    <message>
        <source>New</source>
        <translation>جديد</translation>
    </message>
    <message>
        <source>Open UTF-8...</source>
        <translation>فتح UTF-8...</translation>
    </message>
    <message>
        <source>Save UTF-8</source>
        <translation>حفظ UTF-8</translation>
    </message>
    <message>
        <source>Save As UTF-8...</source>
        <translation>حفظ باسم… (UTF-8)</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>قص</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>نسخ</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>لصق</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>تراجع</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>إعادة</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>تحديد الكل</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>حول...</translation>
    </message>
    <message>
        <source>About Qt...</source>
        <translation>حول Qt...</translation>
    </message>
    <message>
        <source>Zero with non-joiner</source>
        <translation>محرف عدم الوصل الصفري العرض</translation>
    </message>
    <message>
        <source>Right-to-left mark</source>
        <translation>علامة من اليمين إلى اليسار</translation>
    </message>
    <message>
        <source>Left-to-right mark</source>
        <translation>علامة من اليسار إلى اليمين</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>إعادة التحميل</translation>
    </message>
    <message>
        <source>Show Full Address in Title Bar</source>
        <translation>إظهار المسار الكامل في شريط العنوان</translation>
    </message>
    <message>
        <source>Wrapped - Auto</source>
        <translation>التفاف الأسطر - تلقائي</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>الخط...</translation>
    </message>
    <message>
        <source>No Wrap - Left-to-Right</source>
        <translation>بلا التفاف - من اليسار إلى اليمين</translation>
    </message>
    <message>
        <source>No Wrap - Right-to-Left</source>
        <translation>بلا التفاف - من اليمين إلى اليسار</translation>
    </message>
    <message>
        <source>Find and Replace...</source>
        <translation>بحث واستبدال...</translation>
    </message>
    <message>
        <source>File has changed. Continue?</source>
        <translation>تغيّر الملف. هل تريد المتابعة؟</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>بلا عنوان</translation>
    </message>
    <message>
        <source>%1 - Kivo</source>
        <translation>%1 - كيفو</translation>
    </message>
    <message>
        <source>Text (*.txt);;All Files (*.*)</source>
        <translation>نص (*.txt);;كل الملفات (*.*)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>فتح</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>حفظ</translation>
    </message>
    <message>
        <source>About</source>
        <translation>حول</translation>
    </message>
    <message>
        <source>Kivo</source>
        <translation>كيفو</translation>
    </message>
    <message>
        <source>Kivo has finished searching the document.</source>
        <translation>أنهى كيفو البحث في المستند.</translation>
    </message>
    <message>
        <source>File has been changed. Continue?</source>
        <translation>تغيّر الملف. هل تريد المتابعة؟</translation>
    </message>
    <message>
        <source>The file %1 could not be saved:
%2</source>
        <translation>تعذّر حفظ الملف %1:
%2</translation>
    </message>
    <message>
        <source>%1 was read as %2, which cannot hold all of the text now, such as “%3” (U+%4).

Save it as UTF-8 instead?</source>
        <translation>قُرئ %1 بترميز %2، الذي لا يتّسع الآن للنص كله، مثل «%3» (U+%4).

هل تريد حفظه بترميز UTF-8 بدلًا من ذلك؟</translation>
    </message>
    <message>
        <source>Save as UTF-8</source>
        <translation>حفظ بترميز UTF-8</translation>
    </message>
    <message>
        <source>%1 is not UTF-8 and was read as Windows-1256; it is saved back in it.</source>
        <translation>%1 ليس بترميز UTF-8 وقد قُرئ بترميز Windows-1256؛ ويُحفظ به كما كان.</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>تعذّر فتح %1: %2</translation>
    </message>
    <message>
        <source>%1 is open read-only: it has a line of %2 characters, and each change to a line that long takes a while.</source>
        <translation>%1 مفتوح للقراءة فقط: يحتوي على سطر عدد حروفه %2، وكل تعديل في سطر بهذا الطول يستغرق وقتًا.</translation>
    </message>
    <message>
        <source>Edit Anyway</source>
        <translation>حرِّر على أي حال</translation>
    </message>
    <message>
        <source>%1 was changed by another program since it was opened. Overwrite it?</source>
        <translation>غيّر برنامج آخر %1 منذ فتحه. هل تريد الكتابة فوقه؟</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>اكتب فوقه</translation>
    </message>
    <message>
        <source>%1 was changed by another program.</source>
        <translation>غيّر برنامج آخر %1.</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>أبقِ نسختي</translation>
    </message>
    <message>
        <source>%1 was removed by another program; Save writes it again.</source>
        <translation>حذف برنامج آخر %1؛ والحفظ يكتبه من جديد.</translation>
    </message>
    <message>
        <source>%1 is not UTF-8 and was read as Windows-1256; it is saved back in it, but with %2 line ends in place of its mixed ones.</source>
        <translation>%1 ليس بترميز UTF-8 وقد قُرئ بترميز Windows-1256؛ ويُحفظ به، لكن بنهايات أسطر %2 بدل نهاياته المختلطة.</translation>
    </message>
    <message>
        <source>%1 is not UTF-8 and was read as Windows-1256; it is saved back in it, with its %2 line ends.</source>
        <translation>%1 ليس بترميز UTF-8 وقد قُرئ بترميز Windows-1256؛ ويُحفظ به، بنهايات أسطره %2 نفسها.</translation>
    </message>
    <message>
        <source>%1 starts with a byte-order mark and has mixed line ends; saving writes no mark, and %2 line ends.</source>
        <translation>يبدأ %1 بعلامة ترتيب البايتات ونهايات أسطره مختلطة؛ والحفظ لا يكتب العلامة ويكتب نهايات أسطر %2.</translation>
    </message>
    <message>
        <source>%1 starts with a byte-order mark and has %2 line ends; saving writes no mark, and %3 line ends.</source>
        <translation>يبدأ %1 بعلامة ترتيب البايتات ونهايات أسطره %2؛ والحفظ لا يكتب العلامة ويكتب نهايات أسطر %3.</translation>
    </message>
    <message>
        <source>%1 starts with a byte-order mark; saving writes none.</source>
        <translation>يبدأ %1 بعلامة ترتيب البايتات؛ والحفظ لا يكتبها.</translation>
    </message>
    <message>
        <source>%1 is %2 and has mixed line ends; saving writes UTF-8 with %3 line ends.</source>
        <translation>%1 بترميز %2 ونهايات أسطره مختلطة؛ والحفظ يكتبه بترميز UTF-8 بنهايات أسطر %3.</translation>
    </message>
    <message>
        <source>%1 is %2 with %3 line ends; saving writes UTF-8 with %4 line ends.</source>
        <translation>%1 بترميز %2 بنهايات أسطر %3؛ والحفظ يكتبه بترميز UTF-8 بنهايات أسطر %4.</translation>
    </message>
    <message>
        <source>%1 is %2; saving writes UTF-8.</source>
        <translation>%1 بترميز %2؛ والحفظ يكتبه بترميز UTF-8.</translation>
    </message>
    <message>
        <source>%1 has mixed line ends; saving writes %2.</source>
        <translation>نهايات أسطر %1 مختلطة؛ والحفظ يكتبها %2.</translation>
    </message>
    <message>
        <source>Saving keeps it byte for byte where it is not edited.</source>
        <translation>الحفظ يُبقي ما لم يُحرَّر منه كما هو بايتًا بايتًا.</translation>
    </message>
    <message>
        <source>Saving it changes some of its bytes even where it is not edited.</source>
        <translation>الحفظ يغيّر بعض بايتاته حتى حيث لم يُحرَّر.</translation>
    </message>
    <message>
        <source>%1 is not a text file: it holds control characters, and is open read-only.</source>
        <translation>%1 ليس ملفًا نصيًا: فيه محارف تحكّم، وقد فُتح للقراءة فقط.</translation>
    </message>
    <message>
        <source>An earlier save of %1 did not finish; a backup of the text it was replacing is kept.</source>
        <translation>لم يكتمل حفظ سابق لـ %1؛ ونسخة احتياطية من النص الذي كان يحلّ محلّه محفوظة.</translation>
    </message>
    <message>
        <source>An earlier save of %1 did not finish; the file may be incomplete.</source>
        <translation>لم يكتمل حفظ سابق لـ %1؛ وقد يكون الملف ناقصًا.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>استعادة</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>تجاهل</translation>
    </message>
    <message>
        <source>The old text of %1 could not be put back: %2</source>
        <translation>تعذّرت إعادة النص القديم لـ %1: %2</translation>
    </message>
    <message>
        <source>Kivo stopped without saving the edits to an untitled document.</source>
        <translation>توقّف كيفو دون حفظ التعديلات على مستند بلا عنوان.</translation>
    </message>
    <message>
        <source>Kivo stopped without saving the edits to %1.</source>
        <translation>توقّف كيفو دون حفظ التعديلات على %1.</translation>
    </message>
    <message>
        <source>Kivo stopped without saving the edits to %1. %1 has changed since these edits were made; recovering gives your text as an unsaved document.</source>
        <translation>توقّف كيفو دون حفظ التعديلات على %1. وقد تغيّر %1 منذ إجراء هذه التعديلات؛ والاسترداد يعيد نصّك مستندًا غير محفوظ.</translation>
    </message>
    <message>
        <source>Kivo stopped without saving the edits to %1, but %1 has changed since and no copy of it as it was is left: they cannot be recovered.</source>
        <translation>توقّف كيفو دون حفظ التعديلات على %1، لكن %1 تغيّر منذ ذلك ولم تبقَ نسخة منه كما كان: فلا يمكن استرداد التعديلات.</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>استرداد</translation>
    </message>
    <message>
        <source>The edits to %1 could not be recovered.</source>
        <translation>تعذّر استرداد التعديلات على %1.</translation>
    </message>
    <message>
        <source>Some of the edits to %1 could not be recovered.</source>
        <translation>تعذّر استرداد بعض التعديلات على %1.</translation>
    </message>
    <message>
        <source>Your edits to %1 are back on its text as it was; saving them replaces what it holds now.</source>
        <translation>عادت تعديلاتك على نص %1 كما كان؛ وحفظها يحلّ محلّ ما فيه الآن.</translation>
    </message>
    <message>
        <source>Show Invisible Characters</source>
        <translation>إظهار المحارف غير المرئية</translation>
    </message>
    <message>
        <source>Mark the joiners, directional marks, embeddings, isolates, no-break spaces, tabs and line ends</source>
        <translation>تعليم محارف الوصل وعلامات الاتجاه والتضمين والعزل والمسافات غير الفاصلة والجدولة ونهايات الأسطر</translation>
    </message>
    <message>
        <source>Spelling of Arabic-Script Words</source>
        <translation>إملاء الكلمات بالخط العربي</translation>
    </message>
    <message>
        <source>Check Spelling</source>
        <translation>التدقيق الإملائي</translation>
    </message>
    <message>
        <source>Underline misspelt words as you type, in English, Persian and Arabic</source>
        <translation>وضع خط تحت الكلمات الخاطئة أثناء الكتابة، بالإنجليزية والفارسية والعربية</translation>
    </message>
    <message>
        <source>As Their Paragraph&apos;s Letters Show</source>
        <translation>حسب حروف فقرتها</translation>
    </message>
    <message>
        <source>Always Persian</source>
        <translation>الفارسية دائمًا</translation>
    </message>
    <message>
        <source>Always Arabic</source>
        <translation>العربية دائمًا</translation>
    </message>
    <message>
        <source>No spelling dictionary is installed: Kivo checks spelling with the Hunspell dictionaries of the packages hunspell-en-us, myspell-fa and hunspell-ar</source>
        <translation>لا يوجد قاموس إملائي مثبت: يدقق كيفو الإملاء بقواميس Hunspell من الحزم hunspell-en-us وmyspell-fa وhunspell-ar</translation>
    </message>
</context>
<context>
    <name>MessageBar</name>
    <message>
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>SpellingInView</name>
    <message>
        <source>No Suggestions</source>
        <translation>لا اقتراحات</translation>
    </message>
    <message>
        <source>Add to Dictionary</source>
        <translation>إضافة إلى القاموس</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>تجاهل</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>Is larger than 1 GB, more than the editor can hold</source>
        <translation>أكبر من 1 غيغابايت، أي أكثر مما يتّسع له المحرّر</translation>
    </message>
    <message>
        <source>Is a named pipe, not a file</source>
        <translation>أنبوب مسمّى، وليس ملفًا</translation>
    </message>
    <message>
        <source>Is a device, not a file</source>
        <translation>جهاز، وليس ملفًا</translation>
    </message>
    <message>
        <source>Is a socket, not a file</source>
        <translation>مقبس، وليس ملفًا</translation>
    </message>
    <message>
        <source>Is not a regular file</source>
        <translation>ليس ملفًا عاديًا</translation>
    </message>
    <message>
        <source>No backup copy of the old text could be made: %1</source>
        <translation>تعذّر إنشاء نسخة احتياطية من النص القديم: %1</translation>
    </message>
    <message>
        <source>%1
The old text could not be put back; a copy of it is in %2</source>
        <translation>%1
تعذّرت استعادة النص القديم؛ توجد نسخة منه في %2</translation>
    </message>
    <message>
        <source>The text holds characters that %1 cannot hold</source>
        <translation>في النص محارف لا يتّسع لها %1</translation>
    </message>
    <message>
        <source>Has more than 29 million lines, more than the editor can hold</source>
        <translation>فيه أكثر من 29 مليون سطر، أي أكثر مما يتّسع له المحرّر</translation>
    </message>
</context>
<context>
    <name>qMatch</name>
    <message>
        <source>Match</source>
        <translation>المطابقة</translation>
    </message>
    <message>
        <source>Match Alef Hamza YehKeh</source>
        <translation>مطابقة صور الألف والهمزة والياء والكاف</translation>
    </message>
    <message>
        <source>Match Case</source>
        <translation>مطابقة حالة الأحرف</translation>
    </message>
</context>
</TS>
