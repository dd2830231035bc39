<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name>LoginDialog</name>
    <message>
        <source>slpash</source>
        <translation>스플래시</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>사용자 이름</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>비밀번호</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>자동 로그인</translation>
    </message>
    <message>
        <source>Save User Name</source>
        <translation>사용자 이름 저장</translation>
    </message>
</context>
<context>
    <name>NDWidget</name>
    <message>
        <source>D-ZOOM</source>
        <translation>디지털 줌</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>움직임</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>센서</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>데이터 없음</translation>
    </message>
    <message>
        <source>Waiting for frames..</source>
        <translation>프레임 대기 중..</translation>
    </message>
    <message>
        <source>PLAY</source>
        <translation>재생</translation>
    </message>
    <message>
        <source>PAUSE</source>
        <translation>일시정지</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>라이브</translation>
    </message>
    <message>
        <source>No Channel</source>
        <translation>채널 없음</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>비디오 손실</translation>
    </message>
</context>
<context>
    <name>OCDisplayFrame</name>
    <message>
        <source>%1 was cut short: the recording ends here</source>
        <translation>%1 파일이 잘렸습니다: 녹화가 여기서 끝납니다</translation>
    </message>
    <message>
        <source>%1 was cut short after it was read</source>
        <translation>%1 파일이 읽힌 뒤에 잘렸습니다</translation>
    </message>
    <message>
        <source>%1 was replaced: the recording ends here</source>
        <translation>%1 파일이 바뀌었습니다: 녹화가 여기서 끝납니다</translation>
    </message>
    <message>
        <source>%1 was replaced</source>
        <translation>%1 파일이 바뀌었습니다</translation>
    </message>
    <message>
        <source>%1 was removed</source>
        <translation>%1 파일이 삭제되었습니다</translation>
    </message>
    <message>
        <source>%1 cannot be read: trying again</source>
        <translation>%1 파일을 읽을 수 없습니다: 다시 시도하는 중</translation>
    </message>
    <message>
        <source>%1 left out: %2 plays its time</source>
        <translation>%1 파일은 제외되었습니다: 같은 시간은 %2 파일로 재생됩니다</translation>
    </message>
    <message>
        <source>Damaged data skipped from %1 to %2</source>
        <translation>%1부터 %2까지 손상된 데이터를 건너뜀</translation>
    </message>
    <message>
        <source>the start of the file</source>
        <translation>파일 시작</translation>
    </message>
    <message>
        <source>the end of the file</source>
        <translation>파일 끝</translation>
    </message>
    <message>
        <source>Maximum Channel</source>
        <translation>최대 채널</translation>
    </message>
    <message>
        <source>Supports up to %1 channels only.</source>
        <translation>최대 %1 채널까지만 지원합니다.</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>플레이어</translation>
    </message>
    <message>
        <source>%1 cannot be played: channel %2, beyond the %3 channels the player shows.</source>
        <translation>%1 파일은 재생할 수 없습니다: 채널 %2, 플레이어가 보여 주는 %3개 채널의 범위를 벗어납니다.</translation>
    </message>
    <message>
        <source>No Record</source>
        <translation>녹화 없음</translation>
    </message>
    <message>
        <source>Maximum channel exceeded</source>
        <translation>최대 채널 수 초과</translation>
    </message>
    <message>
        <source>No Data</source>
        <translation>데이터 없음</translation>
    </message>
    <message>
        <source>Bad File</source>
        <translation>손상된 파일</translation>
    </message>
    <message>
        <source>No Directory</source>
        <translation>폴더 없음</translation>
    </message>
    <message>
        <source>Channel control error(%1)</source>
        <translation>채널 제어 오류(%1)</translation>
    </message>
    <message>
        <source>Unknown error(%1)</source>
        <translation>알 수 없는 오류(%1)</translation>
    </message>
    <message>
        <source>Password incorrect</source>
        <translation>비밀번호가 올바르지 않습니다</translation>
    </message>
    <message>
        <source>No permission</source>
        <translation>권한 없음</translation>
    </message>
    <message>
        <source>User count exceeded</source>
        <translation>사용자 수 초과</translation>
    </message>
    <message>
        <source>Try reconnecting</source>
        <translation>재연결 시도 중</translation>
    </message>
    <message>
        <source>Try reconnecting P2P</source>
        <translation>P2P 재연결 시도 중</translation>
    </message>
    <message>
        <source>File password</source>
        <translation>파일 비밀번호</translation>
    </message>
    <message>
        <source>File password not matched.</source>
        <translation>파일 비밀번호가 일치하지 않습니다.</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>잘못된 파일</translation>
    </message>
    <message>
        <source>Invalid file.</source>
        <translation>잘못된 파일입니다.</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>캡처</translation>
    </message>
    <message>
        <source>Error capture image</source>
        <translation>이미지 캡처 오류</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>이미지 캡처 성공</translation>
    </message>
    <message>
        <source>Image Masking</source>
        <translation>이미지 마스킹</translation>
    </message>
    <message>
        <source>Close Channel(s)</source>
        <translation>채널 닫기</translation>
    </message>
    <message>
        <source>Do you want to close the selected channel(s)?</source>
        <translation>선택한 채널을 닫으시겠습니까?</translation>
    </message>
    <message>
        <source>Access is denied. You do not have permission.</source>
        <translation>접근이 거부되었습니다. 권한이 없습니다.</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>모션</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>센서</translation>
    </message>
    <message>
        <source>Panic!</source>
        <translation>비상!</translation>
    </message>
    <message>
        <source>Video In</source>
        <translation>영상 입력</translation>
    </message>
    <message>
        <source>(2nd Stream)</source>
        <translation>(보조 스트림)</translation>
    </message>
    <message>
        <source>Protected Mode</source>
        <translation>보호 모드</translation>
    </message>
    <message>
        <source>Damaged sound skipped from %1 to %2</source>
        <translation>%1부터 %2까지 손상된 소리를 건너뜀</translation>
    </message>
</context>
<context>
    <name>OCDlgAbout</name>
    <message>
        <source>Version </source>
        <translation>버전 </translation>
    </message>
    <message>
        <source>New Version </source>
        <translation>새 버전 </translation>
    </message>
    <message>
        <source>Copyright (C) %1. All rights reserved.</source>
        <translation>Copyright (C) %1. 모든 권리 보유.</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>대화상자</translation>
    </message>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Credits</source>
        <translation>크레딧</translation>
    </message>
</context>
<context>
    <name>OCDlgAviConvertor</name>
    <message>
        <source>Stopped</source>
        <translation>중지됨</translation>
    </message>
    <message>
        <source>time table rebuilt, the damaged one kept as %1</source>
        <translation>시간 테이블을 다시 만듦, 손상된 테이블은 %1(으)로 보관됨</translation>
    </message>
    <message>
        <source>Cannot open file</source>
        <translation>파일을 열 수 없음</translation>
    </message>
    <message>
        <source>Invalid file</source>
        <translation>잘못된 파일</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>암호화됨</translation>
    </message>
    <message>
        <source>Invalid or missing ttx file</source>
        <translation>ttx 파일이 없거나 잘못됨</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>내보내기 실패</translation>
    </message>
    <message>
        <source>Select files to delete</source>
        <translation>삭제할 파일을 선택하세요</translation>
    </message>
    <message>
        <source>Select the file you want to convert</source>
        <translation>변환할 파일을 선택하세요</translation>
    </message>
    <message>
        <source>Convert Stop</source>
        <translation>변환 중지</translation>
    </message>
    <message>
        <source>Converting...</source>
        <translation>변환 중...</translation>
    </message>
    <message>
        <source>AVI Convert</source>
        <translation>AVI 변환</translation>
    </message>
    <message>
        <source>Convert Failed</source>
        <translation>변환 실패</translation>
    </message>
    <message>
        <source>Convert Success</source>
        <translation>변환 완료</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>대화상자</translation>
    </message>
    <message>
        <source>AVI Convertor</source>
        <translation>AVI 변환기</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Drive List</source>
        <translation>드라이브 목록</translation>
    </message>
    <message>
        <source>Backup File List</source>
        <translation>백업 파일 목록</translation>
    </message>
    <message>
        <source>Create TTX File</source>
        <translation>TTX 파일 생성</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>모두 선택</translation>
    </message>
    <message>
        <source>Selected File List</source>
        <translation>선택한 파일 목록</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>파일 이름</translation>
    </message>
    <message>
        <source>Password Status</source>
        <translation>비밀번호 상태</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>모두 삭제</translation>
    </message>
    <message>
        <source>Selected File Convert</source>
        <translation>선택한 파일 변환</translation>
    </message>
    <message>
        <source>%1 cannot be read: trying again</source>
        <translation>%1 파일을 읽을 수 없습니다: 다시 시도하는 중</translation>
    </message>
    <message>
        <source>%1 was removed</source>
        <translation>%1 파일이 삭제되었습니다</translation>
    </message>
    <message>
        <source>Convert ended early</source>
        <translation>변환이 일찍 끝났습니다</translation>
    </message>
</context>
<context>
    <name>OCDlgCaptureMasking</name>
    <message>
        <source>Import Image</source>
        <translation>이미지 가져오기</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>모든 파일 (*.*)</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>플레이어 캡처 마스킹</translation>
    </message>
    <message>
        <source>The image could not be saved to %1.</source>
        <translation>이미지를 %1에 저장할 수 없습니다.</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>이미지 저장</translation>
    </message>
    <message>
        <source>Image Files(*.png)</source>
        <translation>이미지 파일(*.png)</translation>
    </message>
    <message>
        <source>Dialog</source>
        <translation>대화상자</translation>
    </message>
    <message>
        <source>Capture Masking</source>
        <translation>캡처 마스킹</translation>
    </message>
    <message>
        <source>Image Setting</source>
        <translation>이미지 설정</translation>
    </message>
    <message>
        <source>blur : </source>
        <translation>흐림 : </translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>지우기</translation>
    </message>
    <message>
        <source>Revert</source>
        <translation>되돌리기</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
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
        <translation>대화상자</translation>
    </message>
    <message>
        <source>ORVA</source>
        <translation>ORVA</translation>
    </message>
    <message>
        <source>Are you sure you want to close?</source>
        <translation>프로그램을 종료하시겠습니까?</translation>
    </message>
    <message>
        <source>Don&apos;t ask me again</source>
        <translation>다시 묻지 않기</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
</context>
<context>
    <name>OCDlgConfig</name>
    <message>
        <source>Configuration</source>
        <translation>환경설정</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>알림</translation>
    </message>
    <message>
        <source>Please enter a value greater than to 5.</source>
        <translation>5 이상의 값을 입력하세요.</translation>
    </message>
    <message>
        <source>Please enter an interval number of 3600 or less.</source>
        <translation>3600 이하의 간격을 입력하세요.</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>경로</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>플레이어 캡처 마스킹</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>마스킹 이미지를 저장했습니다</translation>
    </message>
    <message>
        <source>OCDlgConfig</source>
        <translation>환경설정</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>응용 프로그램</translation>
    </message>
    <message>
        <source>General</source>
        <translation>일반</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>영상</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>스킨</translation>
    </message>
    <message>
        <source>Default Skin</source>
        <translation>기본 스킨</translation>
    </message>
    <message>
        <source>Gray-Orange</source>
        <translation>회색-주황</translation>
    </message>
    <message>
        <source>Blue-Sky</source>
        <translation>하늘색</translation>
    </message>
    <message>
        <source>Black-Red</source>
        <translation>검정-빨강</translation>
    </message>
    <message>
        <source>Navy-Sky</source>
        <translation>남색-하늘색</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>언어</translation>
    </message>
    <message>
        <source>Default Language</source>
        <translation>기본 언어</translation>
    </message>
    <message>
        <source>English</source>
        <translation>영어</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>한국어</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>중국어(번체)</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>이탈리아어</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>일본어</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>화면 표시</translation>
    </message>
    <message>
        <source>Basic Display</source>
        <translation>기본 표시</translation>
    </message>
    <message>
        <source>Display recommended by the operating system.</source>
        <translation>운영체제에서 권장하는 표시 방식입니다.</translation>
    </message>
    <message>
        <source>High Quality Display (Using OpenGL &amp;&amp; GPU)</source>
        <translation>고화질 표시 (OpenGL &amp;&amp; GPU 사용)</translation>
    </message>
    <message>
        <source>Recommended if you have an external graphics card.</source>
        <translation>외장 그래픽 카드가 있으면 권장합니다.</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>자동</translation>
    </message>
    <message>
        <source>Auto Login</source>
        <translation>자동 로그인</translation>
    </message>
    <message>
        <source>Auto Close</source>
        <translation>자동 닫기</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>도구</translation>
    </message>
    <message>
        <source>Masking Tool</source>
        <translation>마스킹 도구</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>내보내기</translation>
    </message>
    <message>
        <source>Change all to default path</source>
        <translation>모두 기본 경로로 변경</translation>
    </message>
    <message>
        <source>Default Path (capture, mp4)</source>
        <translation>기본 경로 (캡처, mp4)</translation>
    </message>
    <message>
        <source>Streaming Backup Path</source>
        <translation>스트리밍 백업 경로</translation>
    </message>
    <message>
        <source>Schedule Backup Path</source>
        <translation>예약 백업 경로</translation>
    </message>
    <message>
        <source>File Backup Path</source>
        <translation>파일 백업 경로</translation>
    </message>
    <message>
        <source>Display Text</source>
        <translation>표시 문구</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>사이트 이름</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>채널 제목</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>모드 (실시간 또는 재생)</translation>
    </message>
    <message>
        <source>Date / Time</source>
        <translation>날짜 / 시간</translation>
    </message>
    <message>
        <source>FPS (Date / Time must be checked)</source>
        <translation>FPS (날짜 / 시간을 선택해야 함)</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>해상도</translation>
    </message>
    <message>
        <source>D-Zoom Status</source>
        <translation>디지털 줌 상태</translation>
    </message>
    <message>
        <source>PTZ Status</source>
        <translation>PTZ 상태</translation>
    </message>
    <message>
        <source>Ratio</source>
        <translation>비율</translation>
    </message>
    <message>
        <source>Default Screen Ratio</source>
        <translation>기본 화면 비율</translation>
    </message>
    <message>
        <source>Native</source>
        <translation>원본</translation>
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
        <translation>화면 채우기</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>여백</translation>
    </message>
    <message>
        <source>Top Space :</source>
        <translation>위쪽 여백 :</translation>
    </message>
    <message>
        <source>Bottom Space :</source>
        <translation>아래쪽 여백 :</translation>
    </message>
    <message>
        <source>Left Space :</source>
        <translation>왼쪽 여백 :</translation>
    </message>
    <message>
        <source>Right Space :</source>
        <translation>오른쪽 여백 :</translation>
    </message>
    <message>
        <source>Cell Space :</source>
        <translation>셀 간격 :</translation>
    </message>
    <message>
        <source>px</source>
        <translation>px</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>제목</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>글자 크기</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>작게</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>보통</translation>
    </message>
    <message>
        <source>Big</source>
        <translation>크게</translation>
    </message>
    <message>
        <source>Bigger1</source>
        <translation>더 크게1</translation>
    </message>
    <message>
        <source>Bigger2</source>
        <translation>더 크게2</translation>
    </message>
    <message>
        <source>Bigger3</source>
        <translation>더 크게3</translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation>순환</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>간격</translation>
    </message>
    <message>
        <source>Sec (5~3600)</source>
        <translation>초 (5~3600)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>OCDlgLogin</name>
    <message>
        <source>Warning</source>
        <translation>경고</translation>
    </message>
    <message>
        <source>The user name or password is incorrect.</source>
        <translation>사용자 이름 또는 비밀번호가 올바르지 않습니다.</translation>
    </message>
</context>
<context>
    <name>OCInfoPanel</name>
    <message>
        <source>Information</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Play Event</source>
        <translation>이벤트 재생</translation>
    </message>
    <message>
        <source>End Event</source>
        <translation>이벤트 종료</translation>
    </message>
    <message>
        <source>Relay On</source>
        <translation>릴레이 켜기</translation>
    </message>
    <message>
        <source>Relay Off</source>
        <translation>릴레이 끄기</translation>
    </message>
    <message>
        <source>Expand Information</source>
        <translation>정보 펼치기</translation>
    </message>
    <message>
        <source>Channel Information</source>
        <translation>채널 정보</translation>
    </message>
    <message>
        <source>Site Name :</source>
        <translation>사이트 이름 :</translation>
    </message>
    <message>
        <source>Site IP :</source>
        <translation>사이트 IP :</translation>
    </message>
    <message>
        <source>Channel Number :</source>
        <translation>채널 번호 :</translation>
    </message>
    <message>
        <source>Channel Name :</source>
        <translation>채널 이름 :</translation>
    </message>
    <message>
        <source>First Event Information</source>
        <translation>첫 이벤트 정보</translation>
    </message>
    <message>
        <source>Event Type :</source>
        <translation>이벤트 종류 :</translation>
    </message>
    <message>
        <source>Event Time :</source>
        <translation>이벤트 시간 :</translation>
    </message>
    <message>
        <source>Live Stream Information</source>
        <translation>실시간 스트림 정보</translation>
    </message>
    <message>
        <source>Plate : </source>
        <translation>번호판 : </translation>
    </message>
    <message>
        <source>Type :</source>
        <translation>종류 :</translation>
    </message>
    <message>
        <source>Thermal AVG : </source>
        <translation>평균 온도 : </translation>
    </message>
    <message>
        <source>Thermal MIN : </source>
        <translation>최저 온도 : </translation>
    </message>
    <message>
        <source>Thermal MAX : </source>
        <translation>최고 온도 : </translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation>온도</translation>
    </message>
    <message>
        <source>Humidity :</source>
        <translation>습도 :</translation>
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
        <translation>위도 : </translation>
    </message>
    <message>
        <source>Longitude :</source>
        <translation>경도 :</translation>
    </message>
    <message>
        <source>Device Status</source>
        <translation>장치 상태</translation>
    </message>
    <message>
        <source>IP Address :</source>
        <translation>IP 주소 :</translation>
    </message>
    <message>
        <source>CPU :</source>
        <translation>CPU :</translation>
    </message>
    <message>
        <source>Memory :</source>
        <translation>메모리 :</translation>
    </message>
    <message>
        <source>Disk :</source>
        <translation>디스크 :</translation>
    </message>
    <message>
        <source>Network Status</source>
        <translation>네트워크 상태</translation>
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
        <translation>연결 : </translation>
    </message>
    <message>
        <source>View Device Details</source>
        <translation>장치 상세 보기</translation>
    </message>
    <message>
        <source>Smart Event Popup</source>
        <translation>스마트 이벤트 팝업</translation>
    </message>
</context>
<context>
    <name>OCMsgBox</name>
    <message>
        <source>Don&apos;t show this message again</source>
        <translation>이 메시지를 다시 표시하지 않기</translation>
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
        <translation>디지털 줌</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>캡처</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>분석</translation>
    </message>
    <message>
        <source>Area Selection</source>
        <translation>영역 선택</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>움직임</translation>
    </message>
    <message>
        <source>Sensor</source>
        <translation>센서</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
</context>
<context>
    <name>OCScreenMenuSub</name>
    <message>
        <source>OCScreenMenuSub</source>
        <translation>화면 메뉴</translation>
    </message>
    <message>
        <source>10sec Ago</source>
        <translation>10초 전</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>역재생 속도</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>이전 프레임</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>재생</translation>
    </message>
    <message>
        <source>Forward Frame</source>
        <translation>다음 프레임</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>빠른 재생</translation>
    </message>
    <message>
        <source>10sec Later</source>
        <translation>10초 후</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>디지털 줌</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>캡처</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>녹화</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>일시정지</translation>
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
        <translation>%1 내보내기가 일찍 끝났습니다</translation>
    </message>
    <message>
        <source>Player Capture</source>
        <translation>플레이어 캡처</translation>
    </message>
    <message>
        <source>Capture image success</source>
        <translation>이미지 캡처 성공</translation>
    </message>
    <message>
        <source>Error capture image</source>
        <translation>이미지 캡처 오류</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>내보내기</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>녹화</translation>
    </message>
    <message>
        <source>%1 export success</source>
        <translation>%1 내보내기 성공</translation>
    </message>
    <message>
        <source>%1 was left out: its time table cannot be used</source>
        <translation>%1 파일은 제외되었습니다: 시간 테이블을 사용할 수 없습니다</translation>
    </message>
    <message>
        <source>%1 export failed</source>
        <translation>%1 내보내기 실패</translation>
    </message>
    <message>
        <source>Cannot write to the folder %1</source>
        <translation>%1 폴더에 쓸 수 없습니다</translation>
    </message>
    <message>
        <source>Player Capture Masking</source>
        <translation>플레이어 캡처 마스킹</translation>
    </message>
    <message>
        <source>Masking image success</source>
        <translation>마스킹 이미지를 저장했습니다</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>재생</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>일시정지</translation>
    </message>
    <message>
        <source>No Date</source>
        <translation>날짜 없음</translation>
    </message>
    <message>
        <source>Restore to previous size</source>
        <translation>이전 크기로 복원</translation>
    </message>
    <message>
        <source>It is an encrypted file. Please enter your password.</source>
        <translation>암호화된 파일입니다. 비밀번호를 입력하세요.</translation>
    </message>
    <message>
        <source>The damaged time tables of these recordings were made again:</source>
        <translation>다음 녹화 파일의 손상된 시간 테이블을 다시 만들었습니다:</translation>
    </message>
    <message>
        <source>The damaged index files of these recordings were made again:</source>
        <translation>다음 녹화 파일의 손상된 인덱스 파일을 다시 만들었습니다:</translation>
    </message>
    <message>
        <source>The damaged recording maps of these days were made again:</source>
        <translation>다음 날짜의 손상된 녹화 맵을 다시 만들었습니다:</translation>
    </message>
    <message>
        <source>The damaged time tables of these recordings cannot be written: they are corrected for this session only:</source>
        <translation>다음 녹화 파일의 손상된 시간 테이블을 쓸 수 없습니다: 이번 세션에서만 수정하여 사용합니다:</translation>
    </message>
    <message>
        <source>The damaged index files of these recordings cannot be written: they are corrected for this session only:</source>
        <translation>다음 녹화 파일의 손상된 인덱스 파일을 쓸 수 없습니다: 이번 세션에서만 수정하여 사용합니다:</translation>
    </message>
    <message>
        <source>The damaged recording maps of these days cannot be written: they are corrected for this session only:</source>
        <translation>다음 날짜의 손상된 녹화 맵을 쓸 수 없습니다: 이번 세션에서만 수정하여 사용합니다:</translation>
    </message>
    <message>
        <source>The folder %1 is no longer there.</source>
        <translation>%1 폴더가 더 이상 없습니다.</translation>
    </message>
    <message>
        <source>The recording %1 is no longer there.</source>
        <translation>%1 녹화 파일이 더 이상 없습니다.</translation>
    </message>
    <message>
        <source>These recordings cannot be played:</source>
        <translation>다음 녹화 파일은 재생할 수 없습니다:</translation>
    </message>
    <message>
        <source>channel %1, beyond the %2 channels the player shows</source>
        <translation>채널 %1, 플레이어가 보여 주는 %2개 채널의 범위를 벗어납니다</translation>
    </message>
    <message>
        <source>The folder %1 cannot be read: you have no permission to read it.</source>
        <translation>%1 폴더를 읽을 수 없습니다: 읽기 권한이 없습니다.</translation>
    </message>
    <message>
        <source>The build was cancelled: these recordings have no time table yet:</source>
        <translation>시간 테이블 만들기가 취소되어 다음 녹화 파일에는 아직 시간 테이블이 없습니다:</translation>
    </message>
    <message>
        <source>The time tables cannot be built now.</source>
        <translation>지금은 시간 테이블을 만들 수 없습니다.</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>플레이어</translation>
    </message>
    <message>
        <source>Backup Player</source>
        <translation>백업 플레이어</translation>
    </message>
    <message>
        <source>Add Tab</source>
        <translation>탭 추가</translation>
    </message>
    <message>
        <source>Layout Sequence</source>
        <translation>레이아웃 순환</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>오디오</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>환경설정</translation>
    </message>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>최소화</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>최대화</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>File Drive List</source>
        <translation>드라이브 목록</translation>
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
        <translation>시간 테이블 생성</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>File Password</source>
        <translation>파일 비밀번호</translation>
    </message>
    <message>
        <source>File List</source>
        <translation>파일 목록</translation>
    </message>
    <message>
        <source>One</source>
        <translation>단일</translation>
    </message>
    <message>
        <source>Multi</source>
        <translation>다중</translation>
    </message>
    <message>
        <source>1 Screen</source>
        <translation>1 화면</translation>
    </message>
    <message>
        <source>4 Screen</source>
        <translation>4 화면</translation>
    </message>
    <message>
        <source>9 Screen</source>
        <translation>9 화면</translation>
    </message>
    <message>
        <source>16 Screen</source>
        <translation>16 화면</translation>
    </message>
    <message>
        <source>View All</source>
        <translation>전체 보기</translation>
    </message>
    <message>
        <source>Previous Screen</source>
        <translation>이전 화면</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Next Screen</source>
        <translation>다음 화면</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>전체 화면</translation>
    </message>
    <message>
        <source>Channel Sequence</source>
        <translation>채널 순환</translation>
    </message>
    <message>
        <source>Revert Mode</source>
        <translation>되돌리기</translation>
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
        <translation>처음부터 재생</translation>
    </message>
    <message>
        <source>Last Play</source>
        <translation>마지막 재생</translation>
    </message>
    <message>
        <source>AVI Convertor</source>
        <translation>AVI 변환기</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>이동</translation>
    </message>
    <message>
        <source>x0</source>
        <translation>x0</translation>
    </message>
    <message>
        <source>Rewind Speed</source>
        <translation>역재생 속도</translation>
    </message>
    <message>
        <source>Back Frame</source>
        <translation>이전 프레임</translation>
    </message>
    <message>
        <source>Forword Frame</source>
        <translation>다음 프레임</translation>
    </message>
    <message>
        <source>Fast Speed</source>
        <translation>빠른 재생</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>잠시 기다려 주세요...</translation>
    </message>
    <message>
        <source>Close all Channels</source>
        <translation>모든 채널 닫기</translation>
    </message>
    <message>
        <source>Close the selected channels</source>
        <translation>선택한 채널 닫기</translation>
    </message>
    <message>
        <source>D-Zoom</source>
        <translation>디지털 줌</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>캡처</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>인쇄</translation>
    </message>
    <message>
        <source>Image recording (AVI)</source>
        <translation>영상 저장 (AVI)</translation>
    </message>
    <message>
        <source>Original image recording (MP4)</source>
        <translation>원본 영상 저장 (MP4)</translation>
    </message>
    <message>
        <source>File Convert</source>
        <translation>파일 변환</translation>
    </message>
    <message>
        <source>Mode (Live or PlayBack)</source>
        <translation>모드 (실시간 또는 재생)</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>날짜/시간</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>해상도</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>Channel Title</source>
        <translation>채널 제목</translation>
    </message>
    <message>
        <source>Site Name</source>
        <translation>사이트 이름</translation>
    </message>
    <message>
        <source>Site Refresh</source>
        <translation>사이트 새로 고침</translation>
    </message>
    <message>
        <source>Backup Start Set</source>
        <translation>백업 시작 지정</translation>
    </message>
    <message>
        <source>Backup End Set</source>
        <translation>백업 끝 지정</translation>
    </message>
    <message>
        <source>Backup Clear</source>
        <translation>백업 구간 지우기</translation>
    </message>
    <message>
        <source>Backup Open</source>
        <translation>백업 열기</translation>
    </message>
    <message>
        <source>View One Day</source>
        <translation>하루 보기</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>새로 고침</translation>
    </message>
    <message>
        <source>View all</source>
        <translation>전체 보기</translation>
    </message>
    <message>
        <source>Channel Function</source>
        <translation>채널 기능</translation>
    </message>
    <message>
        <source>Display Mode</source>
        <translation>화면 모드</translation>
    </message>
    <message>
        <source>Video Recording On/Off</source>
        <translation>영상 녹화 켜기/끄기</translation>
    </message>
    <message>
        <source>Show Text</source>
        <translation>텍스트 표시</translation>
    </message>
    <message>
        <source>Skin changed.</source>
        <translation>스킨이 변경되었습니다.</translation>
    </message>
    <message>
        <source>Skin changes require redo.</source>
        <translation>스킨 변경은 다시 시작해야 적용됩니다.</translation>
    </message>
    <message>
        <source>Layout %1</source>
        <translation>레이아웃 %1</translation>
    </message>
</context>
<context>
    <name>TimeoutMsg</name>
    <message>
        <source>Message</source>
        <translation>메시지</translation>
    </message>
</context>
<context>
    <name>ocmsgbox</name>
    <message>
        <source>Message</source>
        <translation>메시지</translation>
    </message>
    <message>
        <source>Don&apos;t show this message again</source>
        <translation>이 메시지를 다시 표시하지 않기</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
</context>
<context>
    <name>ScaleText</name>
    <message>
        <source>%1s</source>
        <translation>%1초</translation>
    </message>
    <message>
        <source>%1m</source>
        <translation>%1분</translation>
    </message>
    <message>
        <source>%1H</source>
        <translation>%1시</translation>
    </message>
    <message>
        <source>%1D</source>
        <translation>%1일</translation>
    </message>
</context>
<context>
    <name>EngineReason</name>
    <message>
        <source>recording not readable</source>
        <translation>녹화 파일을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>recording is empty</source>
        <translation>녹화 파일이 비어 있습니다</translation>
    </message>
    <message>
        <source>recording too small</source>
        <translation>녹화 파일이 너무 작습니다</translation>
    </message>
    <message>
        <source>damaged recording header</source>
        <translation>녹화 파일의 헤더가 손상되었습니다</translation>
    </message>
    <message>
        <source>invalid start date in the recording header</source>
        <translation>녹화 파일 헤더의 시작 날짜가 잘못되었습니다</translation>
    </message>
    <message>
        <source>channel %1, beyond the %2 channels the player shows</source>
        <translation>채널 %1, 플레이어가 표시하는 %2개 채널을 넘습니다</translation>
    </message>
    <message>
        <source>read-only recording or folder</source>
        <translation>녹화 파일 또는 폴더가 읽기 전용입니다</translation>
    </message>
    <message>
        <source>no key frame found</source>
        <translation>키 프레임을 찾을 수 없습니다</translation>
    </message>
    <message>
        <source>no time table</source>
        <translation>시간 테이블이 없습니다</translation>
    </message>
    <message>
        <source>the time table cannot be read</source>
        <translation>시간 테이블을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>the time table is empty</source>
        <translation>시간 테이블이 비어 있습니다</translation>
    </message>
    <message>
        <source>the time table is too large to be one</source>
        <translation>시간 테이블로 보기에는 너무 큽니다</translation>
    </message>
    <message>
        <source>the time table counts more entries than a table may hold</source>
        <translation>시간 테이블의 항목 수가 허용치를 넘습니다</translation>
    </message>
    <message>
        <source>the time table holds fewer entries than it counts</source>
        <translation>시간 테이블의 항목이 표시된 수보다 적습니다</translation>
    </message>
    <message>
        <source>the time table is cut short</source>
        <translation>시간 테이블이 잘려 있습니다</translation>
    </message>
    <message>
        <source>the time table has no entries</source>
        <translation>시간 테이블에 항목이 없습니다</translation>
    </message>
    <message>
        <source>no entry of the time table lies within the recording</source>
        <translation>시간 테이블의 어떤 항목도 녹화 파일 안에 있지 않습니다</translation>
    </message>
    <message>
        <source>the time table is of channel %1, its recording of channel %2</source>
        <translation>시간 테이블은 채널 %1, 녹화 파일은 채널 %2입니다</translation>
    </message>
    <message>
        <source>the time table is of %1, its recording of %2</source>
        <translation>시간 테이블은 %1, 녹화 파일은 %2의 것입니다</translation>
    </message>
    <message>
        <source>the index file is of %1, its recording of %2</source>
        <translation>인덱스 파일은 %1, 녹화 파일은 %2의 것입니다</translation>
    </message>
    <message>
        <source>the time table points past the end of its recording</source>
        <translation>시간 테이블이 녹화 파일의 끝 너머를 가리킵니다</translation>
    </message>
    <message>
        <source>the index file points past the end of its recording</source>
        <translation>인덱스 파일이 녹화 파일의 끝 너머를 가리킵니다</translation>
    </message>
    <message>
        <source>the time table points into its recording's header</source>
        <translation>시간 테이블이 녹화 파일의 헤더를 가리킵니다</translation>
    </message>
    <message>
        <source>the index file points into its recording's header</source>
        <translation>인덱스 파일이 녹화 파일의 헤더를 가리킵니다</translation>
    </message>
    <message>
        <source>the times of the time table are not its recording's</source>
        <translation>시간 테이블의 시각이 녹화 파일과 맞지 않습니다</translation>
    </message>
    <message>
        <source>the times of the index file are not its recording's</source>
        <translation>인덱스 파일의 시각이 녹화 파일과 맞지 않습니다</translation>
    </message>
    <message>
        <source>the time table points where its recording has no key frame</source>
        <translation>시간 테이블이 녹화 파일에 키 프레임이 없는 곳을 가리킵니다</translation>
    </message>
    <message>
        <source>the index file points where its recording has no key frame</source>
        <translation>인덱스 파일이 녹화 파일에 키 프레임이 없는 곳을 가리킵니다</translation>
    </message>
</context>
<context>
    <name>ExportReason</name>
    <message>
        <source>The recording was cut short.</source>
        <translation>녹화 파일이 잘렸습니다.</translation>
    </message>
    <message>
        <source>The recording was removed.</source>
        <translation>녹화 파일이 삭제되었습니다.</translation>
    </message>
    <message>
        <source>The recording cannot be read.</source>
        <translation>녹화 파일을 읽을 수 없습니다.</translation>
    </message>
    <message>
        <source>The recording was replaced while it played.</source>
        <translation>재생 중에 녹화 파일이 바뀌었습니다.</translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation>디스크가 가득 찼습니다.</translation>
    </message>
    <message>
        <source>The folder cannot be written.</source>
        <translation>폴더에 쓸 수 없습니다.</translation>
    </message>
    <message>
        <source>The file or its folder was removed.</source>
        <translation>파일 또는 폴더가 삭제되었습니다.</translation>
    </message>
    <message>
        <source>The file is larger than the disk allows.</source>
        <translation>파일이 디스크가 허용하는 크기보다 큽니다.</translation>
    </message>
    <message>
        <source>No picture came to record.</source>
        <translation>녹화할 영상이 없습니다.</translation>
    </message>
    <message>
        <source>The file could not be written.</source>
        <translation>파일을 쓸 수 없습니다.</translation>
    </message>
    <message>
        <source>The channel cannot be recorded.</source>
        <translation>이 채널은 녹화할 수 없습니다.</translation>
    </message>
    <message>
        <source>damaged data skipped from %1 to %2</source>
        <translation>%1부터 %2까지 손상된 데이터를 건너뜀</translation>
    </message>
    <message>
        <source>damaged sound skipped from %1 to %2</source>
        <translation>%1부터 %2까지 손상된 소리를 건너뜀</translation>
    </message>
    <message>
        <source>the start of the file</source>
        <translation>파일 시작</translation>
    </message>
    <message>
        <source>the end of the file</source>
        <translation>파일 끝</translation>
    </message>
</context>
</TS>
