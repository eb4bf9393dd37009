<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name>AboutBox</name>
    <message>
        <source>Homepage: </source>
        <translation>صفحهٔ خانگی: </translation>
    </message>
    <message>
        <source>Kivo is free software under the %1, version 3 or any later version. The Silk icons are by Mark James, under %2.</source>
        <translation>کیوو نرم‌افزاری آزاد است تحت %1، نسخهٔ ۳ یا هر نسخهٔ بعدی. نمادهای Silk ساختهٔ مارک جیمز و تحت %2 هستند.</translation>
    </message>
    <message>
        <source>GNU General Public License</source>
        <translation>پروانهٔ عمومی همگانی گنو</translation>
    </message>
    <message>
        <source>Creative Commons Attribution 3.0</source>
        <translation>کریتیو کامنز انتساب ۳٫۰</translation>
    </message>
    <message>
        <source>Kivo ver %1</source>
        <translation>کیوو نسخهٔ %1</translation>
    </message>
    <message>
        <source>Kivo is a simple and useful plain text program for bidirectional texts:</source>
        <translation>کیوو برنامه‌ای ساده و کاربردی برای متن‌های سادهٔ دوسویه است:</translation>
    </message>
    <message>
        <source> Start your paragraph with a Right-to-left mark to make it right-aligned!</source>
        <translation> بند خود را با نشانهٔ راست‌به‌چپ آغاز کنید تا راست‌چین شود!</translation>
    </message>
    <message>
        <source>Created by </source>
        <translation>ساختهٔ </translation>
    </message>
    <message>
        <source>Some icons provided from </source>
        <translation>برخی نمادها برگرفته از </translation>
    </message>
    <message>
        <source>Silk icon set</source>
        <translation>مجموعه‌نماد Silk</translation>
    </message>
</context>
<context>
    <name>InvisibleCharacters</name>
    <message>
        <source>CHARACTER TABULATION</source>
        <translation>جدول‌بندی (تب)</translation>
    </message>
    <message>
        <source>NO-BREAK SPACE</source>
        <translation>فاصلهٔ نشکن</translation>
    </message>
    <message>
        <source>ARABIC LETTER MARK</source>
        <translation>نشانهٔ حرف عربی</translation>
    </message>
    <message>
        <source>ZERO WIDTH NON-JOINER</source>
        <translation>نیم‌فاصله (ناپیوندگر بی‌پهنا)</translation>
    </message>
    <message>
        <source>ZERO WIDTH JOINER</source>
        <translation>پیوندگر بی‌پهنا</translation>
    </message>
    <message>
        <source>LEFT-TO-RIGHT MARK</source>
        <translation>نشانهٔ چپ‌به‌راست</translation>
    </message>
    <message>
        <source>RIGHT-TO-LEFT MARK</source>
        <translation>نشانهٔ راست‌به‌چپ</translation>
    </message>
    <message>
        <source>LINE SEPARATOR</source>
        <translation>جداکنندهٔ سطر</translation>
    </message>
    <message>
        <source>LEFT-TO-RIGHT EMBEDDING</source>
        <translation>جاسازی چپ‌به‌راست</translation>
    </message>
    <message>
        <source>RIGHT-TO-LEFT EMBEDDING</source>
        <translation>جاسازی راست‌به‌چپ</translation>
    </message>
    <message>
        <source>POP DIRECTIONAL FORMATTING</source>
        <translation>پایان قالب‌بندی جهت</translation>
    </message>
    <message>
        <source>LEFT-TO-RIGHT OVERRIDE</source>
        <translation>تحمیل چپ‌به‌راست</translation>
    </message>
    <message>
        <source>RIGHT-TO-LEFT OVERRIDE</source>
        <translation>تحمیل راست‌به‌چپ</translation>
    </message>
    <message>
        <source>NARROW NO-BREAK SPACE</source>
        <translation>فاصلهٔ نشکن باریک</translation>
    </message>
    <message>
        <source>LEFT-TO-RIGHT ISOLATE</source>
        <translation>جداسازی چپ‌به‌راست</translation>
    </message>
    <message>
        <source>RIGHT-TO-LEFT ISOLATE</source>
        <translation>جداسازی راست‌به‌چپ</translation>
    </message>
    <message>
        <source>FIRST STRONG ISOLATE</source>
        <translation>جداسازی با جهت نخستین حرف</translation>
    </message>
    <message>
        <source>POP DIRECTIONAL ISOLATE</source>
        <translation>پایان جداسازی جهت</translation>
    </message>
</context>
<context>
    <name>LoadProgress</name>
    <message>
        <source>Loading %1…</source>
        <translation>در حال بارگذاری %1…</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>File</source>
        <translation>پرونده</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>ویرایش</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>راهنما</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>قالب</translation>
    </message>
    <message>
        <source>View</source>
        <translation>نما</translation>
    </message>
    <message>
        <source>Main Toolbar</source>
        <translation>نوار ابزار اصلی</translation>
    </message>
    <message>
        <source>Edit Toolbar</source>
        <translation>نوار ابزار ویرایش</translation>
    </message>
    <message>
        <source>Find and Replace</source>
        <translation>یافتن و جایگزینی</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>جایگزینی با:</translation>
    </message>
    <message>
        <source>Find what:</source>
        <translation>یافتن:</translation>
    </message>
    <message>
        <source>Replace ˅</source>
        <translation>جایگزینی ˅</translation>
    </message>
    <message>
        <source>Find ˄</source>
        <translation>یافتن ˄</translation>
    </message>
    <message>
        <source>Find ˅</source>
        <translation>یافتن ˅</translation>
    </message>
    <message>
        <source>Find All</source>
        <translation>یافتن همه</translation>
    </message>
    <message>
        <source>Replace All</source>
        <translation>جایگزینی همه</translation>
    </message>
    <message>
        <source>Match...</source>
        <translation>تطبیق...</translation>
    </message>
    <message>
        <source>Replace ˄</source>
        <translation>جایگزینی ˄</translation>
    </message>
    <message>
        <source>New</source>
        <translation>جدید</translation>
    </message>
    <message>
        <source>Open UTF-8...</source>
        <translation>باز کردن UTF-8...</translation>
    </message>
    <message>
        <source>Save UTF-8</source>
        <translation>ذخیرهٔ UTF-8</translation>
    </message>
    <message>
        <source>Save As UTF-8...</source>
        <translation>ذخیره با نام دیگر… (UTF-8)</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>برش</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>رونوشت</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>چسباندن</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>واگرد</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>انجام دوباره</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>خروج</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>انتخاب همه</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>درباره...</translation>
    </message>
    <message>
        <source>About Qt...</source>
        <translation>دربارهٔ Qt...</translation>
    </message>
    <message>
        <source>Zero with non-joiner</source>
        <translation>نیم‌فاصله</translation>
    </message>
    <message>
        <source>Right-to-left mark</source>
        <translation>نشانهٔ راست‌به‌چپ</translation>
    </message>
    <message>
        <source>Left-to-right mark</source>
        <translation>نشانهٔ چپ‌به‌راست</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>بارگذاری دوباره</translation>
    </message>
    <message>
        <source>Show Full Address in Title Bar</source>
        <translation>نمایش نشانی کامل در نوار عنوان</translation>
    </message>
    <message>
        <source>Wrapped - Auto</source>
        <translation>شکستن سطرها - خودکار</translation>
    </message>
    <message>
        <source>Font...</source>
        <translation>قلم...</translation>
    </message>
    <message>
        <source>No Wrap - Left-to-Right</source>
        <translation>بدون شکستن - چپ‌به‌راست</translation>
    </message>
    <message>
        <source>No Wrap - Right-to-Left</source>
        <translation>بدون شکستن - راست‌به‌چپ</translation>
    </message>
    <message>
        <source>Find and Replace...</source>
        <translation>یافتن و جایگزینی...</translation>
    </message>
    <message>
        <source>File has changed. Continue?</source>
        <translation>پرونده تغییر کرده است. ادامه می‌دهید؟</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>بی‌نام</translation>
    </message>
    <message>
        <source>%1 - Kivo</source>
        <translation>%1 - کیوو</translation>
    </message>
    <message>
        <source>Text (*.txt);;All Files (*.*)</source>
        <translation>متن (*.txt);;همهٔ پرونده‌ها (*.*)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>باز کردن</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>ذخیره</translation>
    </message>
    <message>
        <source>About</source>
        <translation>درباره</translation>
    </message>
    <message>
        <source>Kivo</source>
        <translation>کیوو</translation>
    </message>
    <message>
        <source>Kivo has finished searching the document.</source>
        <translation>کیوو جست‌وجوی سند را به پایان رساند.</translation>
    </message>
    <message>
        <source>File has been changed. Continue?</source>
        <translation>پرونده تغییر کرده است. ادامه می‌دهید؟</translation>
    </message>
    <message>
        <source>The file %1 could not be saved:
%2</source>
        <translation>پروندهٔ %1 ذخیره نشد:
%2</translation>
    </message>
    <message>
        <source>%1 was read as %2, which cannot hold all of the text now, such as “%3” (U+%4).

Save it as UTF-8 instead?</source>
        <translation>%1 با رمزگذاری %2 خوانده شد که اکنون همهٔ متن را در خود جا نمی‌دهد، مانند «%3» (U+%4).

به جای آن با UTF-8 ذخیره شود؟</translation>
    </message>
    <message>
        <source>Save as UTF-8</source>
        <translation>ذخیره با رمزگذاری UTF-8</translation>
    </message>
    <message>
        <source>%1 is not UTF-8 and was read as Windows-1256; it is saved back in it.</source>
        <translation>%1 با UTF-8 رمزگذاری نشده است و با Windows-1256 خوانده شد؛ با همان رمزگذاری هم ذخیره می‌شود.</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>%1 باز نشد: %2</translation>
    </message>
    <message>
        <source>%1 is open read-only: it has a line of %2 characters, and each change to a line that long takes a while.</source>
        <translation>%1 فقط برای خواندن باز شده است: سطری با %2 نویسه دارد و هر تغییری در سطری به این بلندی زمان‌بر است.</translation>
    </message>
    <message>
        <source>Edit Anyway</source>
        <translation>با این حال ویرایش کن</translation>
    </message>
    <message>
        <source>%1 was changed by another program since it was opened. Overwrite it?</source>
        <translation>%1 پس از باز شدن به دست برنامهٔ دیگری تغییر کرده است. روی آن نوشته شود؟</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>بازنویسی</translation>
    </message>
    <message>
        <source>%1 was changed by another program.</source>
        <translation>%1 به دست برنامهٔ دیگری تغییر کرد.</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>نگه داشتن نسخهٔ من</translation>
    </message>
    <message>
        <source>%1 was removed by another program; Save writes it again.</source>
        <translation>%1 به دست برنامهٔ دیگری پاک شد؛ ذخیره آن را دوباره می‌نویسد.</translation>
    </message>
    <message>
        <source>%1 is not UTF-8 and was read as Windows-1256; it is saved back in it, but with %2 line ends in place of its mixed ones.</source>
        <translation>%1 با UTF-8 رمزگذاری نشده است و با Windows-1256 خوانده شد؛ با همان رمزگذاری ذخیره می‌شود، ولی پایان سطرهای درهمش %2 می‌شوند.</translation>
    </message>
    <message>
        <source>%1 is not UTF-8 and was read as Windows-1256; it is saved back in it, with its %2 line ends.</source>
        <translation>%1 با UTF-8 رمزگذاری نشده است و با Windows-1256 خوانده شد؛ با همان رمزگذاری و همان پایان سطرهای %2 ذخیره می‌شود.</translation>
    </message>
    <message>
        <source>%1 starts with a byte-order mark and has mixed line ends; saving writes no mark, and %2 line ends.</source>
        <translation>%1 با نشانهٔ ترتیب بایت آغاز می‌شود و پایان سطرهایش درهم است؛ ذخیره نشانه‌ای نمی‌نویسد و پایان سطرها را %2 می‌نویسد.</translation>
    </message>
    <message>
        <source>%1 starts with a byte-order mark and has %2 line ends; saving writes no mark, and %3 line ends.</source>
        <translation>%1 با نشانهٔ ترتیب بایت آغاز می‌شود و پایان سطرهایش %2 است؛ ذخیره نشانه‌ای نمی‌نویسد و پایان سطرها را %3 می‌نویسد.</translation>
    </message>
    <message>
        <source>%1 starts with a byte-order mark; saving writes none.</source>
        <translation>%1 با نشانهٔ ترتیب بایت آغاز می‌شود؛ ذخیره آن را نمی‌نویسد.</translation>
    </message>
    <message>
        <source>%1 is %2 and has mixed line ends; saving writes UTF-8 with %3 line ends.</source>
        <translation>%1 با %2 رمزگذاری شده و پایان سطرهایش درهم است؛ ذخیره آن را UTF-8 با پایان سطرهای %3 می‌نویسد.</translation>
    </message>
    <message>
        <source>%1 is %2 with %3 line ends; saving writes UTF-8 with %4 line ends.</source>
        <translation>%1 با %2 و پایان سطرهای %3 است؛ ذخیره آن را UTF-8 با پایان سطرهای %4 می‌نویسد.</translation>
    </message>
    <message>
        <source>%1 is %2; saving writes UTF-8.</source>
        <translation>%1 با %2 رمزگذاری شده است؛ ذخیره آن را UTF-8 می‌نویسد.</translation>
    </message>
    <message>
        <source>%1 has mixed line ends; saving writes %2.</source>
        <translation>پایان سطرهای %1 درهم است؛ ذخیره آن‌ها را %2 می‌نویسد.</translation>
    </message>
    <message>
        <source>Saving keeps it byte for byte where it is not edited.</source>
        <translation>ذخیره، جاهایی را که ویرایش نشده‌اند بایت به بایت نگه می‌دارد.</translation>
    </message>
    <message>
        <source>Saving it changes some of its bytes even where it is not edited.</source>
        <translation>ذخیره برخی از بایت‌هایش را حتی در جاهای ویرایش‌نشده تغییر می‌دهد.</translation>
    </message>
    <message>
        <source>%1 is not a text file: it holds control characters, and is open read-only.</source>
        <translation>%1 پروندهٔ متنی نیست: نویسه‌های کنترلی دارد و فقط برای خواندن باز شده است.</translation>
    </message>
    <message>
        <source>An earlier save of %1 did not finish; a backup of the text it was replacing is kept.</source>
        <translation>ذخیرهٔ پیشینِ %1 به پایان نرسید؛ پشتیبانی از متنی که جایگزینش می‌شد نگه داشته شده است.</translation>
    </message>
    <message>
        <source>An earlier save of %1 did not finish; the file may be incomplete.</source>
        <translation>ذخیرهٔ پیشینِ %1 به پایان نرسید؛ شاید پرونده ناقص باشد.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>بازگرداندن</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>دور انداختن</translation>
    </message>
    <message>
        <source>The old text of %1 could not be put back: %2</source>
        <translation>متن پیشین %1 بازگردانده نشد: %2</translation>
    </message>
    <message>
        <source>Kivo stopped without saving the edits to an untitled document.</source>
        <translation>کیوو بسته شد و ویرایش‌های یک سند بی‌نام ذخیره نشدند.</translation>
    </message>
    <message>
        <source>Kivo stopped without saving the edits to %1.</source>
        <translation>کیوو بسته شد و ویرایش‌های %1 ذخیره نشدند.</translation>
    </message>
    <message>
        <source>Kivo stopped without saving the edits to %1. %1 has changed since these edits were made; recovering gives your text as an unsaved document.</source>
        <translation>کیوو بسته شد و ویرایش‌های %1 ذخیره نشدند. %1 پس از این ویرایش‌ها تغییر کرده است؛ بازیابی، متن شما را به صورت سندی ذخیره‌نشده بازمی‌گرداند.</translation>
    </message>
    <message>
        <source>Kivo stopped without saving the edits to %1, but %1 has changed since and no copy of it as it was is left: they cannot be recovered.</source>
        <translation>کیوو بسته شد و ویرایش‌های %1 ذخیره نشدند، ولی %1 از آن پس تغییر کرده و رونوشتی از حالت پیشینش نمانده است: این ویرایش‌ها بازیابی نمی‌شوند.</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>بازیابی</translation>
    </message>
    <message>
        <source>The edits to %1 could not be recovered.</source>
        <translation>ویرایش‌های %1 بازیابی نشدند.</translation>
    </message>
    <message>
        <source>Some of the edits to %1 could not be recovered.</source>
        <translation>برخی از ویرایش‌های %1 بازیابی نشدند.</translation>
    </message>
    <message>
        <source>Your edits to %1 are back on its text as it was; saving them replaces what it holds now.</source>
        <translation>ویرایش‌های شما روی متن پیشین %1 بازگشتند؛ ذخیرهٔ آن‌ها جای محتوای کنونی پرونده را می‌گیرد.</translation>
    </message>
    <message>
        <source>Show Invisible Characters</source>
        <translation>نمایش نویسه‌های نامرئی</translation>
    </message>
    <message>
        <source>Mark the joiners, directional marks, embeddings, isolates, no-break spaces, tabs and line ends</source>
        <translation>نشان دادن پیوندگرها، نشانه‌های جهت، جاسازی‌ها، جداسازی‌ها، فاصله‌های نشکن، تب‌ها و پایان سطرها</translation>
    </message>
    <message>
        <source>Spelling of Arabic-Script Words</source>
        <translation>املای واژه‌های خط عربی</translation>
    </message>
    <message>
        <source>Check Spelling</source>
        <translation>بررسی املا</translation>
    </message>
    <message>
        <source>Underline misspelt words as you type, in English, Persian and Arabic</source>
        <translation>زیر واژه‌های نادرست، هنگام نوشتن، به انگلیسی، فارسی و عربی خط کشیده می‌شود</translation>
    </message>
    <message>
        <source>As Their Paragraph&apos;s Letters Show</source>
        <translation>بنا بر حرف‌های بندشان</translation>
    </message>
    <message>
        <source>Always Persian</source>
        <translation>همیشه فارسی</translation>
    </message>
    <message>
        <source>Always Arabic</source>
        <translation>همیشه عربی</translation>
    </message>
    <message>
        <source>No spelling dictionary is installed: Kivo checks spelling with the Hunspell dictionaries of the packages hunspell-en-us, myspell-fa and hunspell-ar</source>
        <translation>هیچ واژه‌نامهٔ املایی نصب نیست: کیوو املا را با واژه‌نامه‌های Hunspell در بسته‌های hunspell-en-us و myspell-fa و hunspell-ar بررسی می‌کند</translation>
    </message>
</context>
<context>
    <name>MessageBar</name>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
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
        <translation>پیشنهادی نیست</translation>
    </message>
    <message>
        <source>Add to Dictionary</source>
        <translation>افزودن به واژه‌نامه</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>نادیده گرفتن</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>Is larger than 1 GB, more than the editor can hold</source>
        <translation>بزرگ‌تر از ۱ گیگابایت است، بیش از آنچه ویرایشگر در خود جا می‌دهد</translation>
    </message>
    <message>
        <source>Is a named pipe, not a file</source>
        <translation>لولهٔ نام‌دار است، نه پرونده</translation>
    </message>
    <message>
        <source>Is a device, not a file</source>
        <translation>دستگاه است، نه پرونده</translation>
    </message>
    <message>
        <source>Is a socket, not a file</source>
        <translation>سوکت است، نه پرونده</translation>
    </message>
    <message>
        <source>Is not a regular file</source>
        <translation>پروندهٔ معمولی نیست</translation>
    </message>
    <message>
        <source>No backup copy of the old text could be made: %1</source>
        <translation>نمی‌توان از متن پیشین رونوشت پشتیبان گرفت: %1</translation>
    </message>
    <message>
        <source>%1
The old text could not be put back; a copy of it is in %2</source>
        <translation>%1
متن پیشین بازگردانده نشد؛ رونوشتی از آن در %2 است</translation>
    </message>
    <message>
        <source>The text holds characters that %1 cannot hold</source>
        <translation>متن نویسه‌هایی دارد که در %1 جا نمی‌گیرند</translation>
    </message>
    <message>
        <source>Has more than 29 million lines, more than the editor can hold</source>
        <translation>بیش از ۲۹ میلیون سطر دارد، بیش از آنچه ویرایشگر در خود جا می‌دهد</translation>
    </message>
</context>
<context>
    <name>qMatch</name>
    <message>
        <source>Match</source>
        <translation>تطبیق</translation>
    </message>
    <message>
        <source>Match Alef Hamza YehKeh</source>
        <translation>تطبیق دقیق الف، همزه، ی و ک</translation>
    </message>
    <message>
        <source>Match Case</source>
        <translation>تطبیق بزرگی و کوچکی حروف</translation>
    </message>
</context>
</TS>
