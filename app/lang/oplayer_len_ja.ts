<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>LoginDialog</name>
    <message>
        <source>slpash</source>
        <translation>スプラッシュ</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>ユーザー名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>パスワード</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>自動ログイン</translation>
    </message>
    <message>
        <source>Save User Name</source>
        <translation>ユーザー名を保存</translation>
    </message>
</context>
<context>
    <name>NDWidget</name>
    <message>
        <source>D-ZOOM</source>
        <translation>デジタルズーム</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>モーション</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>センサー</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>データなし</translation>
    </message>
    <message>
        <source>Waiting for frames..</source>
        <translation>フレーム待機中..</translation>
    </message>
    <message>
        <source>PLAY</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>PAUSE</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>ライブ</translation>
    </message>
    <message>
        <source>No Channel</source>
        <translation>チャンネルなし</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>映像消失</translation>
    </message>
</context>
<context>
    <name>OCDisplayFrame</name>
    <message>
        <source>%1 was cut short: the recording ends here</source>
        <translation>%1 は途中で切れています: 録画はここで終わります</translation>
    </message>
    <message>
        <source>%1 was cut short after it was read</source>
        <translation>%1 は読み込み後に途中で切れました</translation>
    </message>
    <message>
        <source>%1 was replaced: the recording ends here</source>
        <translation>%1 は置き換えられました: 録画はここで終わります</translation>
    </message>
    <message>
        <source>%1 was replaced</source>
        <translation>%1 は置き換えられました</translation>
    </message>
    <message>
        <source>%1 was removed</source>
        <translation>%1 は削除されました</translation>
    </message>
    <message>
        <source>%1 cannot be read: trying again</source>
        <translation>%1 を読み込めません: 再試行中</translation>
    </message>
    <message>
        <source>%1 left out: %2 plays its time</source>
        <translation>%1 は除外されました: その時間は %2 で再生されます</translation>
    </message>
    <message>
        <source>Damaged data skipped from %1 to %2</source>
        <translation>%1 から %2 までの破損データをスキップしました</translation>
    </message>
    <message>
        <source>the start of the file</source>
        <translation>ファイルの先頭</translation>
    </message>
    <message>
        <source>the end of the file</source>
        <translation>ファイルの末尾</translation>
    </message>
    <message>
        <source>Maximum Channel</source>
        <translation>最大チャンネル</translation>
    </message>
    <message>
        <source>Supports up to %1 channels only.</source>
        <translation>最大 %1 チャンネルまで対応しています。</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>プレーヤー</translation>
    </message>
    <message>
        <source>%1 cannot be played: channel %2, beyond the %3 channels the player shows.</source>
        <translation>%1 は再生できません: チャンネル %2、プレーヤーが表示できる %3 チャンネルの範囲外です。</translation>
    </message>
    <message>
        <source>No Record</source>
        <translation>録画なし</translation>
    </message>
    <message>
        <source>Maximum channel exceeded</source>
        <translation>最大チャンネル数を超えました</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>データなし</translation>
    </message>
    <message>
        <source>Bad File</source>
        <translation>不正なファイル</translation>
    </message>
    <message>
        <source>No Directory</source>
        <translation>フォルダなし</translation>
    </message>
    <message>
        <source>Channel control error(%1)</source>
        <translation>チャンネル制御エラー(%1)</translation>
    </message>
    <message>
        <source>Unknown error(%1)</source>
        <translation>不明なエラー(%1)</translation>
    </message>
    <message>
        <source>Password incorrect</source>
        <translation>パスワードが正しくありません</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>権限がありません</translation>
    </message>
    <message>
        <source>User count exceeded</source>
        <translation>ユーザー数を超えました</translation>
    </message>
    <message>
        <source>Try reconnecting</source>
        <translation>再接続しています</translation>
    </message>
    <message>
        <source>Try reconnecting P2P</source>
        <translation>P2P 再接続しています</translation>
    </message>
    <message>
        <source>File password</source>
        <translation>ファイルパスワード</translation>
    </message>
    <message>
        <source>File password not matched.</source>
        <translation>ファイルパスワードが一致しません。</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>無効なファイル</translation>
    </message>
    <message>
        <source>Invalid file.</source>
        <translation>無効なファイルです。</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>キャプチャ</translation>
    </message>
    <message>
        <source>Error capture image</source>
        <translation>画像キャプチャエラー</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>画像キャプチャ成功</translation>
    </message>
    <message>
        <source>Image Masking</source>
        <translation>画像マスキング</translation>
    </message>
    <message>
        <source>Close Channel(s)</source>
        <translation>チャンネルを閉じる</translation>
    </message>
    <message>
        <source>Do you want to close the selected channel(s)?</source>
        <translation>選択したチャンネルを閉じますか?</translation>
    </message>
    <message>
        <source>Access is denied. You do not have permission.</source>
        <translation>アクセスが拒否されました。権限がありません。</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>モーション</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>センサー</translation>
    </message>
    <message>
        <source>Panic!</source>
        <translation>パニック!</translation>
    </message>
    <message>
        <source>Video In</source>
        <translation>映像入力</translation>
    </message>
    <message>
        <source>(2nd Stream)</source>
        <translation>(第2ストリーム)</translation>
    </message>
    <message>
        <source>Protected Mode</source>
        <translation>保護モード</translation>
    </message>
    <message>
        <source>Damaged sound skipped from %1 to %2</source>
        <translation>%1 から %2 までの破損した音声をスキップしました</translation>
    </message>
</context>
<context>
    <name>OCDlgAbout</name>
    <message>
        <source>Version </source>
        <translation>バージョン </translation>
    </message>
    <message>
        <source>New Version </source>
        <translation>新しいバージョン </translation>
    </message>
    <message>
        <source>Copyright (C) %1. All rights reserved.</source>
        <translation>Copyright (C) %1. 無断転載を禁じます。</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>クレジット</translation>
    </message>
</context>
<context>
    <name>OCDlgAviConvertor</name>
    <message>
        <source>Stopped</source>
        <translation>停止しました</translation>
    </message>
    <message>
        <source>time table rebuilt, the damaged one kept as %1</source>
        <translation>タイムテーブルを作り直しました。損傷したものは %1 として保存されています</translation>
    </message>
    <message>
        <source>Cannot open file</source>
        <translation>ファイルを開けません</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>無効なファイル</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>暗号化済み</translation>
    </message>
    <message>
        <source>Invalid or missing ttx file</source>
        <translation>ttx ファイルがないか無効です</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>エクスポート失敗</translation>
    </message>
    <message>
        <source>Select files to delete</source>
        <translation>削除するファイルを選択してください</translation>
    </message>
    <message>
        <source>Select the file you want to convert</source>
        <translation>変換するファイルを選択してください</translation>
    </message>
    <message>
        <source>Convert Stop</source>
        <translation>変換停止</translation>
    </message>
    <message>
        <source>Converting...</source>
        <translation>変換中...</translation>
    </message>
    <message>
        <source>AVI Convert</source>
        <translation>AVI 変換</translation>
    </message>
    <message>
        <source>Convert Failed</source>
        <translation>変換失敗</translation>
    </message>
    <message>
        <source>Convert Success</source>
        <translation>変換完了</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>AVI Convertor</source>
        <translation>AVI 変換</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Drive List</source>
        <translation>ドライブ一覧</translation>
    </message>
    <message>
        <source>Backup File List</source>
        <translation>バックアップファイル一覧</translation>
    </message>
    <message>
        <source>Create TTX File</source>
        <translation>TTX ファイルを作成</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>すべて選択</translation>
    </message>
    <message>
        <source>Selected File List</source>
        <translation>選択したファイル一覧</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>Password Status</source>
        <translation>パスワードの状態</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>すべて削除</translation>
    </message>
    <message>
        <source>Selected File Convert</source>
        <translation>選択したファイルの変換</translation>
    </message>
    <message>
        <source>%1 cannot be read: trying again</source>
        <translation>%1 を読み込めません: 再試行中</translation>
    </message>
    <message>
        <source>%1 was removed</source>
        <translation>%1 は削除されました</translation>
    </message>
    <message>
        <source>Convert ended early</source>
        <translation>変換が途中で終了しました</translation>
    </message>
</context>
<context>
    <name>OCDlgCaptureMasking</name>
    <message>
        <source>Import Image</source>
        <translation>画像を読み込む</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>すべてのファイル (*.*)</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>プレーヤー キャプチャ マスキング</translation>
    </message>
    <message>
        <source>The image could not be saved to %1.</source>
        <translation>画像を %1 に保存できませんでした。</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>画像の保存</translation>
    </message>
    <message>
        <source>Image Files(*.png)</source>
        <translation>画像ファイル (*.png)</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>Capture Masking</source>
        <translation>キャプチャ マスキング</translation>
    </message>
    <message>
        <source>Image Setting</source>
        <translation>画像設定</translation>
    </message>
    <message>
        <source>blur : </source>
        <translation>ぼかし : </translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>30%</source>
        <translation>30%</translation>
    </message>
    <message>
        <source>20%</source>
        <translation>20%</translation>
    </message>
    <message>
        <source>10%</source>
        <translation>10%</translation>
    </message>
</context>
<context>
    <name>OCDlgClose</name>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation>ORVA</translation>
    </message>
    <message>
        <source>Are you sure you want to close?</source>
        <translation>終了してもよろしいですか?</translation>
    </message>
    <message>
        <source>Don&apos;t ask me again</source>
        <translation>次回から確認しない</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>OCDlgConfig</name>
    <message>
        <source>Configuration</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>お知らせ</translation>
    </message>
    <message>
        <source>Please enter a value greater than to 5.</source>
        <translation>5以上の値を入力してください。</translation>
    </message>
    <message>
        <source>Please enter an interval number of 3600 or less.</source>
        <translation>3600以下の間隔を入力してください。</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>パス</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>プレーヤー キャプチャ マスキング</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>マスキング画像を保存しました</translation>
    </message>
    <message>
        <source>OCDlgConfig</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>アプリケーション</translation>
    </message>
    <message>
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>映像</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>スキン</translation>
    </message>
    <message>
        <source>Default Skin</source>
        <translation>標準スキン</translation>
    </message>
    <message>
        <source>Gray-Orange</source>
        <translation>グレー・オレンジ</translation>
    </message>
    <message>
        <source>Blue-Sky</source>
        <translation>スカイブルー</translation>
    </message>
    <message>
        <source>Black-Red</source>
        <translation>ブラック・レッド</translation>
    </message>
    <message>
        <source>Navy-Sky</source>
        <translation>ネイビー・スカイ</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>言語</translation>
    </message>
    <message>
        <source>Default Language</source>
        <translation>標準の言語</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英語</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>韓国語</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>中国語(繁体字)</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>イタリア語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Basic Display</source>
        <translation>標準表示</translation>
    </message>
    <message>
        <source>Display recommended by the operating system.</source>
        <translation>オペレーティングシステム推奨の表示です。</translation>
    </message>
    <message>
        <source>High Quality Display (Using OpenGL &amp;&amp; GPU)</source>
        <translation>高画質表示 (OpenGL &amp;&amp; GPU を使用)</translation>
    </message>
    <message>
        <source>Recommended if you have an external graphics card.</source>
        <translation>外付けグラフィックカードがある場合に推奨します。</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>自動ログイン</translation>
    </message>
    <message>
        <source>Auto Close</source>
        <translation>自動で閉じる</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>ツール</translation>
    </message>
    <message>
        <source>Masking Tool</source>
        <translation>マスキングツール</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>エクスポート</translation>
    </message>
    <message>
        <source>Change all to default path</source>
        <translation>すべて既定のパスに戻す</translation>
    </message>
    <message>
        <source>Default Path (capture, mp4)</source>
        <translation>既定のパス (キャプチャ、mp4)</translation>
    </message>
    <message>
        <source>Streaming Backup Path</source>
        <translation>ストリーミングバックアップのパス</translation>
    </message>
    <message>
        <source>Schedule Backup Path</source>
        <translation>スケジュールバックアップのパス</translation>
    </message>
    <message>
        <source>File Backup Path</source>
        <translation>ファイルバックアップのパス</translation>
    </message>
    <message>
        <source>Display Text</source>
        <translation>表示テキスト</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>サイト名</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>チャンネル名</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>モード (ライブ / 再生)</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>日付 / 時刻</translation>
    </message>
    <message>
        <source>FPS (Date / Time must be checked)</source>
        <translation>FPS (日付 / 時刻の選択が必要)</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>解像度</translation>
    </message>
    <message>
        <source>D-Zoom Status</source>
        <translation>デジタルズームの状態</translation>
    </message>
    <message>
        <source>PTZ Status</source>
        <translation>PTZ の状態</translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation>比率</translation>
    </message>
    <message>
        <source>Default Screen Ratio</source>
        <translation>標準の画面比率</translation>
    </message>
    <message>
        <source>Native</source>
        <translation>オリジナル</translation>
    </message>
    <message>
        <source>4:3</source>
        <translation>4:3</translation>
    </message>
    <message>
        <source>16:9</source>
        <translation>16:9</translation>
    </message>
    <message>
        <source>Fill the Image</source>
        <translation>画面いっぱいに表示</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>余白</translation>
    </message>
    <message>
        <source>Top Space :</source>
        <translation>上の余白 :</translation>
    </message>
    <message>
        <source>Bottom Space :</source>
        <translation>下の余白 :</translation>
    </message>
    <message>
        <source>Left Space :</source>
        <translation>左の余白 :</translation>
    </message>
    <message>
        <source>Right Space :</source>
        <translation>右の余白 :</translation>
    </message>
    <message>
        <source>Cell Space :</source>
        <translation>セル間隔 :</translation>
    </message>
    <message>
        <source>px</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>タイトル</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>文字サイズ</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>小</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>標準</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>大</translation>
    </message>
    <message>
        <source>Bigger1</source>
        <translation>さらに大1</translation>
    </message>
    <message>
        <source>Bigger2</source>
        <translation>さらに大2</translation>
    </message>
    <message>
        <source>Bigger3</source>
        <translation>さらに大3</translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation>シーケンス</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>間隔</translation>
    </message>
    <message>
        <source>Sec (5~3600)</source>
        <translation>秒 (5~3600)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>OCDlgLogin</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The user name or password is incorrect.</source>
        <translation>ユーザー名またはパスワードが正しくありません。</translation>
    </message>
</context>
<context>
    <name>OCInfoPanel</name>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Play Event</source>
        <translation>イベント再生</translation>
    </message>
    <message>
        <source>End Event</source>
        <translation>イベント終了</translation>
    </message>
    <message>
        <source>Relay On</source>
        <translation>リレー オン</translation>
    </message>
    <message>
        <source>Relay Off</source>
        <translation>リレー オフ</translation>
    </message>
    <message>
        <source>Expand Information</source>
        <translation>情報を展開</translation>
    </message>
    <message>
        <source>Channel Information</source>
        <translation>チャンネル情報</translation>
    </message>
    <message>
        <source>Site Name :</source>
        <translation>サイト名 :</translation>
    </message>
    <message>
        <source>Site IP :</source>
        <translation>サイト IP :</translation>
    </message>
    <message>
        <source>Channel Number :</source>
        <translation>チャンネル番号 :</translation>
    </message>
    <message>
        <source>Channel Name :</source>
        <translation>チャンネル名 :</translation>
    </message>
    <message>
        <source>First Event Information</source>
        <translation>最初のイベント情報</translation>
    </message>
    <message>
        <source>Event Type :</source>
        <translation>イベント種別 :</translation>
    </message>
    <message>
        <source>Event Time :</source>
        <translation>イベント時刻 :</translation>
    </message>
    <message>
        <source>Live Stream Information</source>
        <translation>ライブストリーム情報</translation>
    </message>
    <message>
        <source>Plate : </source>
        <translation>ナンバー : </translation>
    </message>
    <message>
        <source>Type :</source>
        <translation>種別 :</translation>
    </message>
    <message>
        <source>Thermal AVG : </source>
        <translation>平均温度 : </translation>
    </message>
    <message>
        <source>Thermal MIN : </source>
        <translation>最低温度 : </translation>
    </message>
    <message>
        <source>Thermal MAX : </source>
        <translation>最高温度 : </translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>温度</translation>
    </message>
    <message>
        <source>Humidity :</source>
        <translation>湿度 :</translation>
    </message>
    <message>
        <source>Tvoc</source>
        <translation>TVOC</translation>
    </message>
    <message>
        <source>CO2 :</source>
        <translation>CO2 :</translation>
    </message>
    <message>
        <source>PM2.5 :</source>
        <translation>PM2.5 :</translation>
    </message>
    <message>
        <source>PM10 :</source>
        <translation>PM10 :</translation>
    </message>
    <message>
        <source>Latitude : </source>
        <translation>緯度 : </translation>
    </message>
    <message>
        <source>Longitude :</source>
        <translation>経度 :</translation>
    </message>
    <message>
        <source>Device Status</source>
        <translation>デバイスの状態</translation>
    </message>
    <message>
        <source>IP Address :</source>
        <translation>IP アドレス :</translation>
    </message>
    <message>
        <source>CPU :</source>
        <translation>CPU :</translation>
    </message>
    <message>
        <source>Memory :</source>
        <translation>メモリ :</translation>
    </message>
    <message>
        <source>Disk :</source>
        <translation>ディスク :</translation>
    </message>
    <message>
        <source>Network Status</source>
        <translation>ネットワークの状態</translation>
    </message>
    <message>
        <source>BPS : </source>
        <translation>BPS : </translation>
    </message>
    <message>
        <source>CPS :</source>
        <translation>CPS :</translation>
    </message>
    <message>
        <source>PPS :</source>
        <translation>PPS :</translation>
    </message>
    <message>
        <source>RTT :</source>
        <translation>RTT :</translation>
    </message>
    <message>
        <source>Connected : </source>
        <translation>接続 : </translation>
    </message>
    <message>
        <source>View Device Details</source>
        <translation>デバイスの詳細を表示</translation>
    </message>
    <message>
        <source>Smart Event Popup</source>
        <translation>スマートイベントのポップアップ</translation>
    </message>
</context>
<context>
    <name>OCMsgBox</name>
    <message>
        <source>Don&apos;t show this message again</source>
        <translation>今後このメッセージを表示しない</translation>
    </message>
</context>
<context>
    <name>OCScreenMenu</name>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>デジタルズーム</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>キャプチャ</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>印刷</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>解析</translation>
    </message>
    <message>
        <source>Area Selection</source>
        <translation>エリア選択</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>モーション</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>センサー</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>OCScreenMenuSub</name>
    <message>
        <source>OCScreenMenuSub</source>
        <translation>画面メニュー</translation>
    </message>
    <message>
        <source>10sec Ago</source>
        <translation>10秒前</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>巻き戻し速度</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>前のフレーム</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Forward Frame</source>
        <translation>次のフレーム</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>早送り</translation>
    </message>
    <message>
        <source>10sec Later</source>
        <translation>10秒後</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>デジタルズーム</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>キャプチャ</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>録画</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
</context>
<context>
    <name>OCThumbWidget</name>
    <message>
        <source>ThumbLabel</source>
        <translation>ThumbLabel</translation>
    </message>
</context>
<context>
    <name>OPlayer</name>
    <message>
        <source>%1 export ended early</source>
        <translation>%1 のエクスポートが途中で終了しました</translation>
    </message>
    <message>
        <source>Player Capture</source>
        <translation>プレーヤー キャプチャ</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>画像キャプチャ成功</translation>
    </message>
    <message>
        <source>Error capture image</source>
        <translation>画像キャプチャエラー</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>エクスポート</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>録画</translation>
    </message>
    <message>
        <source>%1 export success</source>
        <translation>%1 エクスポート成功</translation>
    </message>
    <message>
        <source>%1 was left out: its time table cannot be used</source>
        <translation>%1 は除外されました: タイムテーブルを使用できません</translation>
    </message>
    <message>
        <source>%1 export failed</source>
        <translation>%1 エクスポート失敗</translation>
    </message>
    <message>
        <source>Cannot write to the folder %1</source>
        <translation>フォルダー %1 に書き込めません</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>プレーヤー キャプチャ マスキング</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>マスキング画像を保存しました</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>No Date</source>
        <translation>日付なし</translation>
    </message>
    <message>
        <source>Restore to previous size</source>
        <translation>元のサイズに戻す</translation>
    </message>
    <message>
        <source>It is an encrypted file. Please enter your password.</source>
        <translation>暗号化されたファイルです。パスワードを入力してください。</translation>
    </message>
    <message>
        <source>The damaged time tables of these recordings were made again:</source>
        <translation>次の録画の破損したタイムテーブルを作り直しました:</translation>
    </message>
    <message>
        <source>The damaged index files of these recordings were made again:</source>
        <translation>次の録画の破損したインデックスファイルを作り直しました:</translation>
    </message>
    <message>
        <source>The damaged recording maps of these days were made again:</source>
        <translation>次の日付の破損した録画マップを作り直しました:</translation>
    </message>
    <message>
        <source>The damaged time tables of these recordings cannot be written: they are corrected for this session only:</source>
        <translation>次の録画の破損したタイムテーブルは書き込めません: このセッションの間だけ修正して使います:</translation>
    </message>
    <message>
        <source>The damaged index files of these recordings cannot be written: they are corrected for this session only:</source>
        <translation>次の録画の破損したインデックスファイルは書き込めません: このセッションの間だけ修正して使います:</translation>
    </message>
    <message>
        <source>The damaged recording maps of these days cannot be written: they are corrected for this session only:</source>
        <translation>次の日付の破損した録画マップは書き込めません: このセッションの間だけ修正して使います:</translation>
    </message>
    <message>
        <source>The folder %1 is no longer there.</source>
        <translation>フォルダ %1 はもうありません。</translation>
    </message>
    <message>
        <source>The recording %1 is no longer there.</source>
        <translation>録画 %1 はもうありません。</translation>
    </message>
    <message>
        <source>These recordings cannot be played:</source>
        <translation>次の録画は再生できません:</translation>
    </message>
    <message>
        <source>channel %1, beyond the %2 channels the player shows</source>
        <translation>チャンネル %1、プレーヤーが表示できる %2 チャンネルの範囲外です</translation>
    </message>
    <message>
        <source>The folder %1 cannot be read: you have no permission to read it.</source>
        <translation>フォルダ %1 を読み込めません: 読み取り権限がありません。</translation>
    </message>
    <message>
        <source>The build was cancelled: these recordings have no time table yet:</source>
        <translation>作成が取り消されたため、次の録画にはまだタイムテーブルがありません:</translation>
    </message>
    <message>
        <source>The time tables cannot be built now.</source>
        <translation>現在タイムテーブルを作成できません。</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>プレーヤー</translation>
    </message>
    <message>
        <source>Backup Player</source>
        <translation>バックアッププレーヤー</translation>
    </message>
    <message>
        <source>Add Tab</source>
        <translation>タブを追加</translation>
    </message>
    <message>
        <source>Layout Sequence</source>
        <translation>レイアウトシーケンス</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>オーディオ</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>File Drive List</source>
        <translation>ドライブ一覧</translation>
    </message>
    <message>
        <source>TTX</source>
        <translation>TTX</translation>
    </message>
    <message>
        <source>IDX</source>
        <translation>IDX</translation>
    </message>
    <message>
        <source>Create Timetable</source>
        <translation>タイムテーブル作成</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>File Password</source>
        <translation>ファイルのパスワード</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>ファイル一覧</translation>
    </message>
    <message>
        <source>One</source>
        <translation>単一</translation>
    </message>
    <message>
        <source>Multi</source>
        <translation>複数</translation>
    </message>
    <message>
        <source>1 Screen</source>
        <translation>1 画面</translation>
    </message>
    <message>
        <source>4 Screen</source>
        <translation>4 画面</translation>
    </message>
    <message>
        <source>9 Screen</source>
        <translation>9 画面</translation>
    </message>
    <message>
        <source>16 Screen</source>
        <translation>16 画面</translation>
    </message>
    <message>
        <source>View All</source>
        <translation>すべて表示</translation>
    </message>
    <message>
        <source>Previous Screen</source>
        <translation>前の画面</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Next Screen</source>
        <translation>次の画面</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>全画面</translation>
    </message>
    <message>
        <source>Channel Sequence</source>
        <translation>チャンネルシーケンス</translation>
    </message>
    <message>
        <source>Revert Mode</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>2016-01-01</source>
        <translation>2016-01-01</translation>
    </message>
    <message>
        <source>hh:mm:ss</source>
        <translation>hh:mm:ss</translation>
    </message>
    <message>
        <source>First Play</source>
        <translation>最初から再生</translation>
    </message>
    <message>
        <source>Last Play</source>
        <translation>最後へ移動</translation>
    </message>
    <message>
        <source>AVI Convertor</source>
        <translation>AVI 変換</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>x0</source>
        <translation>x0</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>巻き戻し速度</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>前のフレーム</translation>
    </message>
    <message>
        <source>Forword Frame</source>
        <translation>次のフレーム</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>早送り</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>お待ちください...</translation>
    </message>
    <message>
        <source>Close all Channels</source>
        <translation>すべてのチャンネルを閉じる</translation>
    </message>
    <message>
        <source>Close the selected channels</source>
        <translation>選択したチャンネルを閉じる</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>デジタルズーム</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>キャプチャ</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>印刷</translation>
    </message>
    <message>
        <source>Image recording (AVI)</source>
        <translation>映像の保存 (AVI)</translation>
    </message>
    <message>
        <source>Original image recording (MP4)</source>
        <translation>オリジナル映像の保存 (MP4)</translation>
    </message>
    <message>
        <source>File Convert</source>
        <translation>ファイル変換</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>モード (ライブ / 再生)</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>日付/時刻</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>解像度</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>チャンネル名</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>サイト名</translation>
    </message>
    <message>
        <source>Site Refresh</source>
        <translation>サイトを更新</translation>
    </message>
    <message>
        <source>Backup Start Set</source>
        <translation>バックアップ開始を設定</translation>
    </message>
    <message>
        <source>Backup End Set</source>
        <translation>バックアップ終了を設定</translation>
    </message>
    <message>
        <source>Backup Clear</source>
        <translation>バックアップ範囲をクリア</translation>
    </message>
    <message>
        <source>Backup Open</source>
        <translation>バックアップを開く</translation>
    </message>
    <message>
        <source>View One Day</source>
        <translation>1日表示</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>View all</source>
        <translation>すべて表示</translation>
    </message>
    <message>
        <source>Channel Function</source>
        <translation>チャンネル機能</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>表示モード</translation>
    </message>
    <message>
        <source>Video Recording On/Off</source>
        <translation>録画オン/オフ</translation>
    </message>
    <message>
        <source>Show Text</source>
        <translation>テキスト表示</translation>
    </message>
    <message>
        <source>Skin changed.</source>
        <translation>スキンが変更されました。</translation>
    </message>
    <message>
        <source>Skin changes require redo.</source>
        <translation>スキンの変更は再起動後に反映されます。</translation>
    </message>
    <message>
        <source>Layout %1</source>
        <translation>レイアウト %1</translation>
    </message>
</context>
<context>
    <name>TimeoutMsg</name>
    <message>
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
</context>
<context>
    <name>ocmsgbox</name>
    <message>
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
    <message>
        <source>Don&apos;t show this message again</source>
        <translation>今後このメッセージを表示しない</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ScaleText</name>
    <message>
        <source>%1s</source>
        <translation>%1秒</translation>
    </message>
    <message>
        <source>%1m</source>
        <translation>%1分</translation>
    </message>
    <message>
        <source>%1H</source>
        <translation>%1時</translation>
    </message>
    <message>
        <source>%1D</source>
        <translation>%1日</translation>
    </message>
</context>
<context>
    <name>EngineReason</name>
    <message>
        <source>recording not readable</source>
        <translation>録画ファイルを読み込めません</translation>
    </message>
    <message>
        <source>recording is empty</source>
        <translation>録画ファイルが空です</translation>
    </message>
    <message>
        <source>recording too small</source>
        <translation>録画ファイルが小さすぎます</translation>
    </message>
    <message>
        <source>damaged recording header</source>
        <translation>録画ファイルのヘッダーが破損しています</translation>
    </message>
    <message>
        <source>invalid start date in the recording header</source>
        <translation>録画ファイルのヘッダーの開始日付が無効です</translation>
    </message>
    <message>
        <source>channel %1, beyond the %2 channels the player shows</source>
        <translation>チャンネル %1、プレーヤーが表示する %2 チャンネルを超えています</translation>
    </message>
    <message>
        <source>read-only recording or folder</source>
        <translation>録画ファイルまたはフォルダーが読み取り専用です</translation>
    </message>
    <message>
        <source>no key frame found</source>
        <translation>キーフレームが見つかりません</translation>
    </message>
    <message>
        <source>no time table</source>
        <translation>タイムテーブルがありません</translation>
    </message>
    <message>
        <source>the time table cannot be read</source>
        <translation>タイムテーブルを読み込めません</translation>
    </message>
    <message>
        <source>the time table is empty</source>
        <translation>タイムテーブルが空です</translation>
    </message>
    <message>
        <source>the time table is too large to be one</source>
        <translation>タイムテーブルとしては大きすぎます</translation>
    </message>
    <message>
        <source>the time table counts more entries than a table may hold</source>
        <translation>タイムテーブルの項目数が上限を超えています</translation>
    </message>
    <message>
        <source>the time table holds fewer entries than it counts</source>
        <translation>タイムテーブルの項目が記載数より少なくなっています</translation>
    </message>
    <message>
        <source>the time table is cut short</source>
        <translation>タイムテーブルが途中で切れています</translation>
    </message>
    <message>
        <source>the time table has no entries</source>
        <translation>タイムテーブルに項目がありません</translation>
    </message>
    <message>
        <source>no entry of the time table lies within the recording</source>
        <translation>タイムテーブルのどの項目も録画ファイル内にありません</translation>
    </message>
    <message>
        <source>the time table is of channel %1, its recording of channel %2</source>
        <translation>タイムテーブルはチャンネル %1、録画ファイルはチャンネル %2 のものです</translation>
    </message>
    <message>
        <source>the time table is of %1, its recording of %2</source>
        <translation>タイムテーブルは %1、録画ファイルは %2 のものです</translation>
    </message>
    <message>
        <source>the index file is of %1, its recording of %2</source>
        <translation>インデックスファイルは %1、録画ファイルは %2 のものです</translation>
    </message>
    <message>
        <source>the time table points past the end of its recording</source>
        <translation>タイムテーブルが録画ファイルの終わりより後を指しています</translation>
    </message>
    <message>
        <source>the index file points past the end of its recording</source>
        <translation>インデックスファイルが録画ファイルの終わりより後を指しています</translation>
    </message>
    <message>
        <source>the time table points into its recording's header</source>
        <translation>タイムテーブルが録画ファイルのヘッダーを指しています</translation>
    </message>
    <message>
        <source>the index file points into its recording's header</source>
        <translation>インデックスファイルが録画ファイルのヘッダーを指しています</translation>
    </message>
    <message>
        <source>the times of the time table are not its recording's</source>
        <translation>タイムテーブルの時刻が録画ファイルと一致しません</translation>
    </message>
    <message>
        <source>the times of the index file are not its recording's</source>
        <translation>インデックスファイルの時刻が録画ファイルと一致しません</translation>
    </message>
    <message>
        <source>the time table points where its recording has no key frame</source>
        <translation>タイムテーブルが録画ファイルのキーフレームのない位置を指しています</translation>
    </message>
    <message>
        <source>the index file points where its recording has no key frame</source>
        <translation>インデックスファイルが録画ファイルのキーフレームのない位置を指しています</translation>
    </message>
</context>
<context>
    <name>ExportReason</name>
    <message>
        <source>The recording was cut short.</source>
        <translation>録画ファイルが途中で切れています。</translation>
    </message>
    <message>
        <source>The recording was removed.</source>
        <translation>録画ファイルが削除されました。</translation>
    </message>
    <message>
        <source>The recording cannot be read.</source>
        <translation>録画ファイルを読み込めません。</translation>
    </message>
    <message>
        <source>The recording was replaced while it played.</source>
        <translation>再生中に録画ファイルが置き換えられました。</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>ディスクがいっぱいです。</translation>
    </message>
    <message>
        <source>The folder cannot be written.</source>
        <translation>フォルダーに書き込めません。</translation>
    </message>
    <message>
        <source>The file or its folder was removed.</source>
        <translation>ファイルまたはそのフォルダーが削除されました。</translation>
    </message>
    <message>
        <source>The file is larger than the disk allows.</source>
        <translation>ファイルがディスクの許容サイズを超えています。</translation>
    </message>
    <message>
        <source>No picture came to record.</source>
        <translation>録画する映像がありません。</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>ファイルを書き込めませんでした。</translation>
    </message>
    <message>
        <source>The channel cannot be recorded.</source>
        <translation>このチャンネルは録画できません。</translation>
    </message>
    <message>
        <source>damaged data skipped from %1 to %2</source>
        <translation>%1 から %2 までの破損データをスキップしました</translation>
    </message>
    <message>
        <source>damaged sound skipped from %1 to %2</source>
        <translation>%1 から %2 までの破損した音声をスキップしました</translation>
    </message>
    <message>
        <source>the start of the file</source>
        <translation>ファイルの先頭</translation>
    </message>
    <message>
        <source>the end of the file</source>
        <translation>ファイルの末尾</translation>
    </message>
</context>
</TS>
